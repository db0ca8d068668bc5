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
        // A line that is not UTF-8 is Latin-1; its neighbours stay UTF-8.
        {"Jos\xE9\nJos\xC3\xA9\n", {"Jos\u00e9", "Jos\u00e9"}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(lines(bytes), expected) << bytes.toStdString();

    // CR LF split across two reads is still one line end.
    QByteArray big(64 * 1024 - 1, 'x');
    big += "\r\nlast";
    const QStringList read = lines(big);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1], QStringLiteral("last"));

    TextInputStream missing;
    EXPECT_FALSE(missing.open(programFile(QStringLiteral("none.txt"))));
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
