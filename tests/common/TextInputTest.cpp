// Reading import files line by line, and the text controls that keep carriage returns.

#include "support/PlatewellTest.h"

#include "common/Prompt.h"
#include "common/RegisterControls.h"
#include "common/TextControls.h"
#include "common/TextInputStream.h"

#include <QFile>
#include <QImage>

namespace {

class TextInputTest : public PlatewellTest {
protected:
    QStringList lines(const QByteArray& bytes)
    {
        const QString path = programFile(QStringLiteral("lines.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        TextInputStream in;
        EXPECT_TRUE(in.open(path));
        QStringList read;
        // As the imports read: a line is handled before the end is tested.
        do {
            read << in.readLine();
        } while (!in.atEnd());
        EXPECT_FALSE(in.failed());
        return read;
    }
};

TEST_F(TextInputTest, LineEndsAndEncodings)
{
    const std::pair<QByteArray, QStringList> cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\rb\n\n", {"a", "", "b", ""}},
        {"\n", {""}},
        {"\xEF\xBB\xBFid\tname\n", {"id\tname"}},
        // A line that is not UTF-8 is Windows-1252; its neighbours stay UTF-8. Its letters
        // above 0x9F are Latin-1's; from 0x80 to 0x9F no control character is read, and a
        // byte the code page leaves unused is the replacement character.
        {"Jos\xE9\nJos\xC3\xA9\n", {"Jos\u00e9", "Jos\u00e9"}},
        {"O\x92"
         "Brien\tUnit 3\x96"
         "4\r\n",
         {"O\u2019Brien\tUnit 3\u20134"}},
        {"\x80\x81\x8A\x9F\xA0\xFF", {"\u20ac\ufffd\u0160\u0178\u00a0\u00ff"}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(lines(bytes), expected) << bytes.toStdString();

    // "Unicode text" from a spreadsheet: UTF-16 in either byte order, told by its mark, which
    // is no part of the first line; line ends as in any file. A long file is read in pieces.
    const QString text = QStringLiteral("ID\tName\r\n7\tZo\u00eb \U0001F600\r8\n");
    const QStringList expected{"ID\tName", "7\tZo\u00eb \U0001F600", "8"};
    QByteArray utf16le("\xFF\xFE");
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : text) {
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    EXPECT_EQ(lines(utf16le), expected);
    EXPECT_EQ(lines(utf16be), expected);
    EXPECT_EQ(lines("\xFF\xFE"), QStringList{""});
    QString many;
    for (int n = 0; n < 20000; ++n)
        many += QString::number(n) + QStringLiteral("\t\u00e9\r\n");
    QByteArray wide("\xFF\xFE");
    for (QChar c : many)
        wide.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const QStringList longRead = lines(wide);
    ASSERT_EQ(longRead.size(), 20000);
    EXPECT_EQ(longRead[19999], QStringLiteral("19999\t\u00e9"));

    // CR LF split across two reads is still one line end.
    QByteArray big(64 * 1024 - 1, 'x');
    big += "\r\nlast";
    const QStringList read = lines(big);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], QStringLiteral("last"));

    TextInputStream missing;
    EXPECT_FALSE(missing.open(programFile(QStringLiteral("none.txt"))));
}

TEST_F(TextInputTest, ACharacterAcrossTwoReadsIsKeptWhole)
{
    // The file is read 64 KiB at a time: a character split between two reads is one character
    // still. In UTF-16 the emoji's two units lie at bytes 65,534 to 65,537.
    const QString name = QStringLiteral("Zo\U0001F600\tLee");
    QString text(32762, QLatin1Char('x'));
    text += QStringLiteral("\r\n") + name + QStringLiteral("\r\n");
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : text)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    ASSERT_EQ(utf16le.mid(65534, 4), QByteArray::fromHex("3dd800de"));
    EXPECT_EQ(lines(utf16le).value(1), name);
    // UTF-8 and Latin-1 lines across the same edge.
    const std::pair<QByteArray, QString> cases[] = {
        {"\nZo\xF0\x9F\x98\x80\n", QStringLiteral("Zo\U0001F600")},
        {"\nZo\xEB\n", QStringLiteral("Zo\u00eb")},
    };
    for (const auto& [tail, expected] : cases)
        EXPECT_EQ(lines(QByteArray(64 * 1024 - 4, 'x') + tail).value(1), expected);
}

TEST_F(TextInputTest, ControlsShowCarriageReturnsAsLineBreaks)
{
    const QString cr(QChar(13));
    LineLabel label;
    QLabel plain;
    for (QLabel* shown : {static_cast<QLabel*>(&label), &plain}) {
        shown->resize(200, 60);
        shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        shown->setWordWrap(true);
    }
    label.setText(QStringLiteral("Money Tendered: 5.00") + cr + QStringLiteral("CHANGE: 1.75"));
    plain.setText(QStringLiteral("Money Tendered: 5.00\nCHANGE: 1.75"));
    EXPECT_EQ(label.text().count(cr), 1);
    EXPECT_EQ(label.grab().toImage(), plain.grab().toImage());

    TextLog log;
    log.append(QStringLiteral("b") + cr);
    log.prepend(QStringLiteral("a") + cr);
    log.append(QStringLiteral("c") + cr);
    log.prepend(QStringLiteral("0") + cr);
    EXPECT_EQ(log.text(), QStringLiteral("0\ra\rb\rc\r"));
    EXPECT_EQ(log.toPlainText(), Prompt::displayText(log.text()));
    EXPECT_TRUE(log.isReadOnly());
}

} // namespace
