// The PIN generator from the List Wizard's Special menu: the assigned-PIN rule, both check
// boxes on and off, family member lists, accounts gone from the file, and the PINs' range.

#include "ListsFixture.h"

#include "lists/PINGenerator.h"

#include <QRandomGenerator>
#include <QStyleOptionButton>
#include <QTest>
#include <QRegularExpression>

namespace {

class PINGeneratorTest : public ListsFixture {
protected:
    struct Run {
        bool five = false;
        bool replace = false;
        bool common = false;
    };

    // "Generate Random PINs" with these choices, pressing "Generate PINs"; the run's messages
    // are expected in order (nullopt: any text).
    void generate(Lists& w, Run run, const QString& expectKind,
                  std::vector<std::optional<QString>> messages = {})
    {
        bool shown = false;
        prompts->onModal([&](QDialog* dialog) {
            auto* pins = qobject_cast<PINGenerator*>(dialog);
            ASSERT_NE(pins, nullptr);
            shown = true;
            EXPECT_EQ(pins->windowTitle(), QStringLiteral("PIN Generator"));
            EXPECT_EQ(pins->WorkWhich->text(), expectKind);
            EXPECT_EQ(pins->PINCommon->isHidden(), expectKind != QLatin1String("Families"));
            EXPECT_TRUE(pins->PIN4->isChecked());
            EXPECT_FALSE(pins->PINReplace->isChecked());
            EXPECT_FALSE(pins->PINCommon->isChecked());
            (run.five ? pins->PIN5 : pins->PIN4)->setChecked(true);
            pins->PINReplace->setChecked(run.replace);
            pins->PINCommon->setChecked(run.common);
            pins->Generate->click();
        });
        for (const std::optional<QString>& text : messages)
            prompts->onMessage(text);
        choose(w.BtnSpecial, QStringLiteral("Generate Random PINs"));
        EXPECT_TRUE(shown);
    }

    QString pinOf(const QString& table, const QString& key, const QString& column, int id)
    {
        const auto rows = store().RBData->select(
            QStringLiteral("Select %1 from %2 where %3 = ?").arg(column, table, key), {id});
        EXPECT_TRUE(rows && rows->rowCount() == 1);
        return rows && rows->rowCount() == 1 ? rows->text(0) : QString();
    }
    QString studentPIN(int id) { return pinOf("Students", "ID", "Pin", id); }
    QString familyPIN(int id) { return pinOf("Families", "FamilyID", "FamilyPIN", id); }

    static bool isPIN(const QString& pin, int digits)
    {
        return QRegularExpression(QStringLiteral("^[1-9][0-9]{%1}$").arg(digits - 1))
            .match(pin)
            .hasMatch();
    }
};

TEST_F(PINGeneratorTest, StudentsGetPINsWhereNoneIsAssigned)
{
    exec(QStringLiteral("Insert into Students (ID, Last, Pin) values (103, 'Fox', '0012')"));
    exec(QStringLiteral("Insert into Students (ID, Last, Pin) values (104, 'Gray', 'abc')"));
    exec(QStringLiteral("Insert into Students (ID, Last, Pin) values (105, 'Hall', '000')"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    const QStringList before = dump();

    generate(w, {}, QStringLiteral("Students"));
    // Assigned PINs (a number that is not 0) stay; empty, zero and lettered ones are replaced.
    EXPECT_EQ(studentPIN(100), QStringLiteral("1234"));
    EXPECT_EQ(studentPIN(102), QStringLiteral("5555"));
    EXPECT_EQ(studentPIN(103), QStringLiteral("0012"));
    for (int id : {10, 9, 101, 104, 105})
        EXPECT_TRUE(isPIN(studentPIN(id), 4)) << id << " " << studentPIN(id).toStdString();
    EXPECT_TRUE(prompts->messages.isEmpty());
    // Nothing but PINs changed; the list still shows the old ones.
    QStringList after = dump();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(w.STable->Cell(0, 16), QStringLiteral("1234"));

    // Replace on, 5 digits: every listed student gets a new PIN.
    generate(w, {true, true, false}, QStringLiteral("Students"));
    for (int id : {100, 10, 9, 101, 102, 103, 104, 105})
        EXPECT_TRUE(isPIN(studentPIN(id), 5)) << id;
}

TEST_F(PINGeneratorTest, FamiliesAndTheirMembers)
{
    exec(QStringLiteral("Update Families set FamilyPIN = '4321' where FamilyID = 8"));
    exec(QStringLiteral("Insert into Families (FamilyID, Last, Students, FamilyPIN) values "
                        "(11, 'Xavier', 'x:102:', '')"));
    exec(QStringLiteral("Insert into Families (FamilyID, Last, Students, FamilyPIN) values "
                        "(12, 'Young', '0:102:', '')"));
    Lists& w = open();
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    ASSERT_EQ(w.SearchType->text(), QStringLiteral("Families"));

    // Family box off: no member account is touched; families without a PIN get one.
    const QStringList studentPINs = {studentPIN(10), studentPIN(9), studentPIN(101),
                                     studentPIN(102)};
    generate(w, {}, QStringLiteral("Families"));
    EXPECT_EQ(familyPIN(8), QStringLiteral("4321"));
    for (int id : {10, 7, 9, 11, 12})
        EXPECT_TRUE(isPIN(familyPIN(id), 4)) << id;
    EXPECT_EQ((QStringList{studentPIN(10), studentPIN(9), studentPIN(101), studentPIN(102)}),
              studentPINs);
    EXPECT_TRUE(prompts->messages.isEmpty());

    // Replace off, family box on: Diaz keeps its PIN while its member gets the row's new one;
    // Baker's two members share one PIN; Ghost's member is no student: one message naming the
    // family; "x" and "0" member lists write nobody.
    const QString baker = familyPIN(7);
    const QString ghost = QStringLiteral("Failed to update PIN for StudentPIN: 9");
    generate(w, {false, false, true}, QStringLiteral("Families"), {ghost});
    EXPECT_EQ(familyPIN(8), QStringLiteral("4321"));
    EXPECT_EQ(familyPIN(7), baker);
    EXPECT_TRUE(isPIN(studentPIN(101), 4));
    EXPECT_NE(studentPIN(101), QStringLiteral("4321"));
    EXPECT_TRUE(isPIN(studentPIN(10), 4));
    EXPECT_EQ(studentPIN(10), studentPIN(9));
    EXPECT_EQ(studentPIN(102), QStringLiteral("5555"));

    // Both boxes: each family and its members share the family's new PIN.
    generate(w, {true, true, true}, QStringLiteral("Families"), {ghost});
    EXPECT_TRUE(isPIN(familyPIN(7), 5));
    EXPECT_EQ(studentPIN(10), familyPIN(7));
    EXPECT_EQ(studentPIN(9), familyPIN(7));
    EXPECT_EQ(studentPIN(101), familyPIN(8));
    EXPECT_EQ(studentPIN(102), QStringLiteral("5555"));
}

TEST_F(PINGeneratorTest, AccountsGoneFromTheFileAreSkippedAndNamed)
{
    Lists& w = open();
    choose(w.BtnFamilySearch, QStringLiteral("Show All Families"));
    // Baker leaves the file after the list was made: its members must not get a PIN, nor may
    // the family loaded before it lend them its own.
    exec(QStringLiteral("Delete from Families where FamilyID = 7"));
    const QString cole = studentPIN(9);
    const QString baker = studentPIN(10);
    generate(w, {false, true, true}, QStringLiteral("Families"),
             {QStringLiteral("Failed to update PIN for StudentPIN: 9"), std::nullopt});
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral(": 7")))
        << prompts->messages.last().toStdString();
    EXPECT_EQ(studentPIN(9), cole);
    EXPECT_EQ(studentPIN(10), baker);
    EXPECT_TRUE(isPIN(familyPIN(8), 4));

    // An empty list writes nothing and the window closes.
    w.STable->DeleteAllRows();
    const QStringList before = dump();
    generate(w, {}, QStringLiteral("Families"));
    EXPECT_EQ(dump(), before);
}

// A listed student gone from the file is named once at the end, whether its PIN is tested
// first (replace off) or simply written (replace on); the others get theirs.
TEST_F(PINGeneratorTest, StudentsGoneFromTheFileAreNamedWithReplaceOnAndOff)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    exec(QStringLiteral("Delete from Students where ID = 9"));
    const QString gone =
        QStringLiteral("These students are no longer in the data file and were given no PIN: 9");
    for (const bool replace : {false, true}) {
        generate(w, {false, replace, false}, QStringLiteral("Students"), {gone});
        EXPECT_TRUE(isPIN(studentPIN(10), 4)) << replace;
        EXPECT_TRUE(isPIN(studentPIN(101), 4)) << replace;
        EXPECT_FALSE(store().RBData->select(QStringLiteral("Select 1 from Students where ID = 9"))
                         ->rowCount())
            << replace;
    }
    EXPECT_EQ(prompts->messages, QStringList({gone, gone}));
}

TEST_F(PINGeneratorTest, AClickOnTheFiveDigitCircleChoosesIt)
{
    PINGenerator pins;
    pins.PINCommon->show(); // as for a family list
    pins.show();
    QApplication::processEvents();
    // The family box's whole caption shows, and ends before the size box.
    EXPECT_GE(pins.PINCommon->width(), pins.PINCommon->sizeHint().width());
    EXPECT_LT(pins.PINCommon->geometry().right(), pins.GroupBox2->x());
    // A user's click lands on whatever is drawn on top at the circle.
    QStyleOptionButton option;
    option.initFrom(pins.PIN5);
    const QPoint circle = pins.PIN5->style()
                              ->subElementRect(QStyle::SE_RadioButtonIndicator, &option, pins.PIN5)
                              .center();
    QWidget* hit = pins.childAt(pins.PIN5->mapTo(&pins, circle));
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {},
                      hit->mapFrom(&pins, pins.PIN5->mapTo(&pins, circle)));
    EXPECT_TRUE(pins.PIN5->isChecked());
    EXPECT_FALSE(pins.PINCommon->isChecked());
}

TEST(PINDraws, StayInRangeWithoutLeadingZeros)
{
    for (int i = 0; i < 2000; ++i) {
        const QString four = PINGenerator::DrawPIN(true);
        const QString five = PINGenerator::DrawPIN(false);
        ASSERT_EQ(four.size(), 4);
        ASSERT_EQ(five.size(), 5);
        ASSERT_TRUE(four.toInt() >= 1000 && four.toInt() <= 9999);
        ASSERT_TRUE(five.toInt() >= 10000 && five.toInt() <= 99999);
    }
    // The bounded draw reaches both ends of a small range and nothing beyond it.
    QRandomGenerator seeded(7);
    bool low = false;
    bool high = false;
    for (int i = 0; i < 500; ++i) {
        const quint32 value = PINGenerator::uniformBelow(seeded, 3);
        ASSERT_LT(value, 3u);
        low = low || value == 0;
        high = high || value == 2;
    }
    EXPECT_TRUE(low && high);
    EXPECT_EQ(PINGenerator::uniformBelow(seeded, 1), 0u);
}

} // namespace
