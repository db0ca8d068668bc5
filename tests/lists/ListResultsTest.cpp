// What the List Wizard's long runs leave behind, compared with the expected files: the
// record-info export of students (every field and the family balance) and of families, byte
// for byte, and the PINs "Generate Random PINs" writes (drawn from a seeded source, so the same
// each time) with replace on and off, for students and for families and their members. The
// accounts hold what a data file in use holds: NULLs, reals, text in number columns, quotes,
// tabs and line breaks, formula-like text, a listed account that is gone. A faster run must
// leave exactly these.

#include "ListsFixture.h"

#include "lists/PINGenerator.h"
#include "lists/ListFile.h"
#include "lists/RecordInfoExport.h"
#include "support/StoredState.h"

#include <QRandomGenerator>

namespace {

class ListResultsTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        const char* const statuses[] = {"F", "r", "P1", nullptr, "X", "A"};
        exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 60; ++i) {
            const QVariant null;
            exec(QStringLiteral(
                     "INSERT INTO Students (ID, First, Last, Address, City, State, Zip, Phone, "
                     "Email, Pin, FamilyID, Status, Teacher, Grade, Note, Balance, Track, Lunches, "
                     "Breakfasts, Milks, Snacks, Ala_Carte, EnrollmentDate) VALUES (?, ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {200 + i, i % 7 ? QVariant(QStringLiteral("F%1").arg(i)) : null,
                  i % 5 ? QStringLiteral("Last%1").arg(i % 4) : QStringLiteral("=SUM(A1)"),
                  i % 3 ? QVariant(QStringLiteral("12 Elm\tApt 3")) : null,
                  QStringLiteral("Troy"), i % 4 ? QVariant(QStringLiteral("NY")) : null,
                  QStringLiteral("0%1").arg(2180 + i), i % 6 ? QVariant(QStringLiteral("+1 555")) : null,
                  QStringLiteral("k%1@x.org").arg(i),
                  i % 4 == 0 ? null : i % 4 == 1 ? QVariant(QStringLiteral("0")) : QVariant(QString::number(1000 + i)),
                  i < 12 ? QVariant(qint64(7 + i % 3)) : i % 9 == 0 ? QVariant(QStringLiteral("x")) : QVariant(qint64(0)),
                  statuses[i % 6] ? QVariant(QLatin1String(statuses[i % 6])) : null,
                  QStringLiteral("O'Neil"), i % 2 ? QVariant(qint64(i % 6)) : QVariant(QStringLiteral("K")),
                  i % 8 ? null : QVariant(QStringLiteral("two\r\nlines")),
                  i % 10 == 3 ? QVariant(QStringLiteral("n/a"))
                              : i % 10 == 4 ? null : QVariant(double(i * 37 % 900 - 300) / 100),
                  qint64(i % 4), i % 3 ? QVariant(qint64(i)) : QVariant(2.5), qint64(1), null,
                  qint64(0), i % 2 ? QVariant(0.1 * i) : null,
                  i % 5 ? QVariant(QStringLiteral("2025-09-01")) : null});
        }
        exec(QStringLiteral("COMMIT"));
    }
    void TearDown() override
    {
        PINGenerator::setRandomSource(nullptr);
        ListsFixture::TearDown();
    }

    QString exported(RecordInfoExport::Kind kind, const QStringList& ids, bool familyBalance)
    {
        RecordInfoExport::Boxes boxes;
        for (int b = 0; b < RecordInfoExport::kBoxes; ++b) {
            const bool shown = kind == RecordInfoExport::Kind::Student ||
                               RecordInfoExport::familyField(b);
            boxes[size_t(b)] = {b < RecordInfoExport::kBoxes - 1 || familyBalance,
                                shown ? RecordInfoExport::captions().at(b) : QString()};
        }
        const QString path = documentsDir.filePath(QStringLiteral("export.txt"));
        ListFile file;
        qint64 rows = 0;
        EXPECT_TRUE(file.open(path, ListFile::Mode::Replace));
        EXPECT_TRUE(RecordInfoExport::write(file, kind, boxes, ids, [&rows](qint64) { ++rows; }));
        EXPECT_TRUE(file.close());
        return QString::fromUtf8(StoredState::fileBytes(path)) + QStringLiteral("== rows ") +
               QString::number(rows) + QStringLiteral("\n== App ID ") + App().ID +
               QStringLiteral(" FamID ") + App().FamID + QStringLiteral(" FamBalance ") +
               App().FamBalance + QLatin1Char('\n');
    }
    // "Generate Random PINs" with these choices on the list shown.
    void generate(Lists& w, bool replace, bool common, int messages = 0)
    {
        prompts->onModal([&](QDialog* dialog) {
            auto* pins = qobject_cast<PINGenerator*>(dialog);
            ASSERT_NE(pins, nullptr);
            pins->PINReplace->setChecked(replace);
            pins->PINCommon->setChecked(common);
            pins->Generate->click();
        });
        for (int m = 0; m < messages; ++m)
            prompts->onMessage();
        choose(w.BtnSpecial, QStringLiteral("Generate Random PINs"));
    }
    QString pins()
    {
        return StoredState::table(*store().RBData, QStringLiteral("Students")) +
               StoredState::table(*store().RBData, QStringLiteral("Families"));
    }
};

TEST_F(ListResultsTest, RecordInfoExports)
{
    QStringList students;
    for (int i = 59; i >= 0; i -= 1)
        students << QString::number(200 + (i * 7) % 60);
    students << QStringLiteral("999") << QStringLiteral("100") << QStringLiteral("0100")
             << QStringLiteral("9");
    QString text = QStringLiteral("==== students\n") +
                   exported(RecordInfoExport::Kind::Student, students, true);
    text += QStringLiteral("==== students without the family balance\n") +
            exported(RecordInfoExport::Kind::Student, students.mid(0, 10), false);
    text += QStringLiteral("==== families\n") +
            exported(RecordInfoExport::Kind::Family, {"7", "8", "99", "9", "0", "10"}, false);
    StoredState::expectGolden(text, "lists/golden/record-info-export.txt");
}

// Cells the file above does not hold, each written as its text is for a spreadsheet: letters
// beyond ASCII, bytes that are not UTF-8 (the replacement character) and a byte-order mark
// that reading drops (the formula behind it marked), formula-like text beyond ASCII, text that
// starts like a signed number but is none, a signed number kept as text, and floating-point
// values beyond the amounts (in plain digits).
TEST_F(ListResultsTest, RecordInfoExportWritesEachCellAsItsText)
{
    exec(QStringLiteral(
        "INSERT INTO Students (ID, First, Last, Note, Balance, Ala_Carte) VALUES "
        "(300, 'Zo\u00EB', '=M\u00FCller', '-abc', 1e6, -2.5e-7), "
        "(301, CAST(X'EFBBBF3D78' AS TEXT), CAST(X'4C6565FF' AS TEXT), '-5', 0.1 + 0.2, 1e-5), "
        "(302, '@\u00E9', '-\u0663', '- 5', -1234567.5, 12345678.9)"));
    const QString text = exported(RecordInfoExport::Kind::Student, {"300", "301", "302"}, false);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    // First, Last, Note, Balance, Ala Carte.
    const int columns[] = {0, 1, 14, 15, 21};
    const char16_t* const expected[][5] = {
        {u"Zo\u00EB", u"'=M\u00FCller", u"'-abc", u"1000000", u"-0.00000025"},
        {u"'=x", u"Lee\uFFFD", u"-5", u"0.30000000000000004", u"0.00001"},
        {u"'@\u00E9", u"'-\u0663", u"'- 5", u"-1234567.5", u"12345678.9"},
    };
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = lines.at(i + 1).split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 24) << lines.at(i + 1).toStdString();
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(cells.at(columns[c]), QStringView(expected[i][c])) << i << " " << c;
    }
}

TEST_F(ListResultsTest, RandomPINs)
{
    QRandomGenerator seeded(2024);
    PINGenerator::setRandomSource(&seeded);
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    generate(w, false, false);
    QString text = QStringLiteral("==== students, replace off\n") + pins();
    generate(w, true, false);
    text += QStringLiteral("==== students, replace on\n") + pins();
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    generate(w, true, true, 1);
    text += QStringLiteral("==== families and members, replace on\n") + pins() +
            QStringLiteral("== messages\n") + prompts->messages.join(QLatin1Char('\n')) +
            QLatin1Char('\n');
    StoredState::expectGolden(text, "lists/golden/random-pins.txt");
}

} // namespace
