#include "common/SavedText.h"

#include "common/BackupFile.h"
#include "common/SpreadsheetText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Takes nothing, as a full disk.
class FullDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// A cell of the store written as UTF-8 is what its text would be: the bytes go in as they are
// only where reading them as text and writing that text back would give them again.
TEST(SavedTextTest, ACellGoesInAsItsTextWould)
{
    const QByteArray cells[] = {
        "",
        "Lee",
        "Multi\tCell\r\nLine\n",
        "M\xC3\xBCller Jos\xC3\xA9",
        "a\xF0\x9F\x98\x80z", // beyond the first plane
        "Lee\xFF"
        "9",              // not UTF-8
        "3\xE2\x82",      // cut short
        "a\xC0\x80z",     // an over-long NUL
        "a\xED\xA0\x80z", // half of a pair, encoded alone
        "\xEF\xBB\xBF"
        "Ann", // a byte-order mark first: dropped
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "Ann",             // only the first one
        "An\xEF\xBB\xBFn", // one inside stays
        QByteArray("a\0\tb", 4),
    };
    for (const QByteArray& cell : cells) {
        QString text;
        SavedText::appendTabFields(text, {QString::fromUtf8(cell)});
        QByteArray line = "x\t";
        SavedText::appendTabFieldUtf8(line, cell);
        EXPECT_EQ(line, "x\t" + text.toUtf8()) << cell.toHex().constData();
        line = "x\t";
        SavedText::appendTabField(line, QString::fromUtf8(cell));
        EXPECT_EQ(line, "x\t" + text.toUtf8()) << cell.toHex().constData();
    }
}

// A field for a spreadsheet, from text or from a cell of the store, with a TAB after each: as
// SpreadsheetText writes the cell's text, blanked. A signed number stays as it is; formula-like
// text (also behind a byte-order mark, or with letters beyond ASCII) gets its apostrophe, and
// text that begins with a quote its quotes.
TEST(SavedTextTest, SpreadsheetFieldsAreMarkedAsTheirTextWouldBe)
{
    const QByteArray cells[] = {
        "", "Lee", "=SUM(A1)", "+1 555", "@x", "\tx", "\rx", "\nx", "-", "+", "--5", "-3.25",
        "+1", "-1,250.00", "-$5", "-$", "+1e5", "-1E-5", "-1e", "-1e+", "-.5", "-.", "-5.",
        "-5.e3", "-5\n", "-5\n\n", "-5\r\n", "-5 ", "-5\t", "-0", "-inf", "=M\xC3\xBCller",
        "M\xC3\xBCller", "-5\xFF", "\xFF=x", "\xEF\xBB\xBF=x", "\xEF\xBB\xBF-5", "\"Bud\" Lee",
        "\"a\tb\"", "\xEF\xBB\xBF\"x\"", "Al \"Sonny\"",
        "\xEF\xBB\xBF"
        "Ann",
        "-\xD9\xA3",   // an Arabic-Indic digit
        "-\xEF\xBC\x95", // a full-width digit
    };
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    SavedText::TabLines out(device);
    out.setSeparator(SavedText::TabLines::Separator::AfterEach);
    QByteArray expected;
    for (const QByteArray& cell : cells) {
        const QString text = QString::fromUtf8(cell);
        QString field;
        SavedText::appendTabFields(field, {SpreadsheetText::cell(text)});
        out.utf8(cell, SavedText::TabLines::Form::Spreadsheet)
            .text(text, SavedText::TabLines::Form::Spreadsheet)
            .utf8(cell)
            .endLine();
        QString exact;
        SavedText::appendTabFields(exact, {text});
        expected += (field + '\t' + field + '\t' + exact + "\t\r\n").toUtf8();
    }
    EXPECT_TRUE(out.flush());
    const QList<QByteArray> lines = device.data().split('\n');
    const QList<QByteArray> wanted = expected.split('\n');
    ASSERT_EQ(lines.size(), wanted.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], wanted[i]) << wanted[i].toHex().constData();
}

TEST(SavedTextTest, TabLinesReachTheDeviceWholeAndInOrder)
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    SavedText::TabLines out(device);
    QByteArray expected;
    // Enough lines for several pieces to go to the device before the last.
    for (int i = 0; i < 20000; ++i) {
        const QString number = QString::number(i);
        EXPECT_TRUE(out.text(number).utf8("a\tb").written("c\td").text(u"\u00e9").endLine());
        expected += number.toUtf8() + "\ta b\tc\td\t\xC3\xA9\r\n";
    }
    // A field larger than all the buffer holds, beyond ASCII, between two others.
    const QString large = QString(200000, QChar(0xe9)) + QStringLiteral("\tend");
    EXPECT_TRUE(out.text(u"x").text(large).utf8(large.toUtf8()).endLine());
    expected += "x\t" + large.toUtf8().replace('\t', ' ') + '\t' +
                large.toUtf8().replace('\t', ' ') + "\r\n";
    EXPECT_TRUE(out.text(u"after").endLine());
    expected += "after\r\n";
    EXPECT_LT(device.data().size(), expected.size()) << "the last piece waits for flush";
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(device.data(), expected);
    EXPECT_FALSE(out.failed());

    // A device that takes nothing: every later line is refused.
    FullDevice full;
    full.open(QIODevice::WriteOnly);
    SavedText::TabLines refused(full);
    bool ended = true;
    for (int i = 0; i < 20000 && ended; ++i)
        ended = refused.text(QStringLiteral("line")).endLine();
    EXPECT_FALSE(ended);
    EXPECT_TRUE(refused.failed());
    EXPECT_FALSE(refused.flush());
}

// A file saved from bytes made line by line (a saved report written again once printed) holds
// what writeLines writes of the same lines, for every kind of text; and a backup file of
// fields handed one at a time what one of the rows as lists holds.
TEST(SavedTextTest, FilesMadeFromBytesAreThoseMadeFromText)
{
    const QString texts[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("Lee, Ann"),
        QStringLiteral("Multi\tCell\r\nLine\n"),
        QStringLiteral("M\u00fcller Jos\u00e9\r"),
        QString::fromUtf8("a\xF0\x9F\x98\x80z"),
        QString(QChar(0xD83D)) + QStringLiteral("x"), // half of a pair alone
        QStringLiteral("x") + QChar(0xD83D),          // at the end
        QString(QChar(0xDE00)),                       // the other half alone
        QString::fromUtf8("\xEF\xBB\xBF"
                          "Ann"),
        QString(QLatin1Char('\0')) + QStringLiteral("\t-12.50"),
    };
    QStringList lines;
    for (const QString& text : texts)
        lines << text;
    QTemporaryDir dir;
    const QString asText = dir.filePath(QStringLiteral("text"));
    const QString asBytes = dir.filePath(QStringLiteral("bytes"));
    const QStringList all = lines + QStringList{QStringLiteral("PRINTED AS")};
    // The file as text makes it: each line's CR and LF a blank, CR LF after it, then UTF-8.
    QString text;
    for (const QString& line : all) {
        SavedText::appendBlanking(text, line, u"\r\n");
        text += QLatin1String("\r\n");
    }
    const QByteArray asTextMakesIt = text.toUtf8();
    ASSERT_EQ(SavedText::writeLines(asText, all), 0);
    const QByteArray tail = SavedText::lineBytes({QStringLiteral("PRINTED AS")});
    ASSERT_EQ(SavedText::writeBytes(asBytes, {SavedText::lineBytes(lines), tail}), 0);
    EXPECT_EQ(contents(asBytes), asTextMakesIt);
    EXPECT_EQ(contents(asText), asTextMakesIt);
    EXPECT_EQ(QFileInfo(asBytes).permissions() & 0x0077, 0);

    QList<QStringList> rows;
    for (const QString& text : texts)
        rows.append(
            {text, QStringLiteral("12"), text, text, QStringLiteral("D"), text, QString(), text});
    const auto fromRows = BackupFile::write(dir.path(), QStringLiteral("rows.txt"), rows);
    const auto fromFields = BackupFile::write(
        dir.path(), QStringLiteral("fields.txt"), rows.size(),
        [&rows](qsizetype row, int field) { return QStringView(rows[row][field]); });
    ASSERT_TRUE(fromRows.ok && fromFields.ok);
    EXPECT_EQ(contents(fromFields.path), contents(fromRows.path));
}
