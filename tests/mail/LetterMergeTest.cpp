// The letter writer's texts without its window: the merge, the two bodies of an e-mail, the
// clean address and the recipient rows that the other windows hand over.

#include "mail/EmailWizard.h"
#include "mail/LetterMerge.h"
#include "support/PlatewellTest.h"

namespace {

using LetterMerge::merge;

class LetterMergeTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        PlatewellTest::SetUp();
        class App& a = app();
        a.First = QStringLiteral("Ann");
        a.Last = QStringLiteral("Lee");
        a.Phone = QStringLiteral("555-0100");
        a.Balance = QStringLiteral("-3.5");
        a.FamStudents = QStringLiteral("2:101:102");
        a.FamBalance = QStringLiteral("12");
    }
};

TEST_F(LetterMergeTest, MoneyFieldsReadAsWholeCents)
{
    const struct {
        const char* stored;
        const char* merged;
    } cases[] = {{"-3.5", "-3.50"},     {"", "0.00"},           {"abc", "0.00"},
                 {"1234.5", "1234.50"}, {"0", "0.00"},          {"-0.001", "0.00"},
                 {"10.125", "10.13"},   {"12 dollars", "12.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(LetterMerge::moneyText(QString::fromLatin1(c.stored)),
                  QString::fromLatin1(c.merged))
            << c.stored;
}

TEST_F(LetterMergeTest, FieldsMergeInTheirOrderLiterallyAndEscapedOnlyForHtml)
{
    class App& a = app();
    const auto student = [&] { return LetterMerge::studentFields(a); };
    EXPECT_EQ(student().size(), 24);
    EXPECT_EQ(LetterMerge::familyFields(a).size(), 13);

    EXPECT_EQ(merge(QStringLiteral("Dear <First> <Last>, you owe <Balance>. <Balance><Balance>"),
                    student()),
              QStringLiteral("Dear Ann Lee, you owe -3.50. -3.50-3.50"));
    // A later field's token inside a value is merged too; an earlier one's stays.
    a.Notes = QStringLiteral("call <Phone> about <Balance>");
    EXPECT_EQ(merge(QStringLiteral("<Note>"), student()),
              QStringLiteral("call 555-0100 about <Balance>"));
    // Values are taken as they stand: no backslash or dollar sequence is special.
    a.Address = QStringLiteral(R"(C:\new\1 $1 \0)");
    EXPECT_EQ(merge(QStringLiteral("<Address>"), student()), QStringLiteral(R"(C:\new\1 $1 \0)"));
    // Only the values are escaped for the HTML body; the template's markup stays.
    a.Last = QStringLiteral("O'Brien & <b>Sons</b>");
    EXPECT_EQ(merge(QStringLiteral("<b><Last></b>"), student(), true),
              QStringLiteral("<b>O'Brien &amp; &lt;b&gt;Sons&lt;/b&gt;</b>"));
    EXPECT_EQ(merge(QStringLiteral("<b><Last></b>"), student()),
              QStringLiteral("<b>O'Brien & <b>Sons</b></b>"));
    // Tokens of the other kind, or in another case, stay as typed.
    EXPECT_EQ(merge(QStringLiteral("<Students> <Ala_Carte> <first> <Balance>"),
                    LetterMerge::familyFields(a)),
              QStringLiteral("2:101:102 <Ala_Carte> <first> 12.00"));
    EXPECT_EQ(merge(QStringLiteral("no tokens"), student()), QStringLiteral("no tokens"));
}

TEST_F(LetterMergeTest, TheHtmlBodyMakesParagraphsAndBreaks)
{
    const QString head = QStringLiteral(
        "<!DOCTYPE html><html><body style=font-family:arial;font-size:14px;width:610px;><p>");
    const struct {
        const char* text;
        const char* body;
    } cases[] = {
        {"", ""},
        {"one\r\rtwo", "one</p><p>two"},
        {"one\rtwo", "one<br>two"},
        {"one\r\r\rtwo", "one</p><p><br>two"},
        {"one\r\r\r\rtwo", "one</p><p></p><p>two"},
        {"end\r", "end<br>"},
        {"<b>bold</b> & <i>it</i>", "<b>bold</b> & <i>it</i>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LetterMerge::MakeHTML(QString::fromLatin1(c.text)),
                  head + QString::fromLatin1(c.body) + QStringLiteral("</p></html>"))
            << c.text;
}

TEST_F(LetterMergeTest, ThePlainBodyLosesOnlyTheMarkers)
{
    EXPECT_EQ(LetterMerge::StripSpecial(QStringLiteral("<b>Hi</b> & <i>you</i><br>\rnext")),
              QStringLiteral("Hi & you\rnext"));
    // The bold passes run after the italic ones.
    EXPECT_EQ(LetterMerge::StripSpecial(QStringLiteral("<<i>b>x")), QStringLiteral("x"));
    const QString link = LetterMerge::KZPLink(QStringLiteral("https://kzp.example.org/a"),
                                              QStringLiteral("Lincoln"));
    EXPECT_EQ(link, QStringLiteral("<a href=\"https://kzp.example.org/a#TGluY29sbg==\">View "
                                   "Account</a>"));
    EXPECT_EQ(LetterMerge::StripSpecial(link), link);
    EXPECT_EQ(LetterMerge::filterEmail(QStringLiteral("ann @example.org\t\r\n")),
              QStringLiteral("ann@example.org\t"));
}

TEST_F(LetterMergeTest, HandedOverRowsFollowEachCallersRules)
{
    using W = EmailWizard;
    const auto addresses = [](const QList<W::Recipient>& rows) {
        QStringList out;
        for (const W::Recipient& r : rows) {
            EXPECT_EQ(r.id, QStringLiteral("7"));
            EXPECT_EQ(r.name, QStringLiteral("Ann Lee"));
            out << r.address;
        }
        return out;
    };
    const QString id = QStringLiteral("7"), name = QStringLiteral("Ann Lee");
    // The List Wizard's e-mail text.
    const struct {
        const char* text;
        QStringList rows;
    } list[] = {
        {"a@x.org, b@y.org", {"a@x.org", "b@y.org"}},
        {"a@x.org,", {"a@x.org"}},
        {"a@x.org*|*b@y.org", {"a@x.org", "b@y.org"}},
        {"a@x.org*|*", {"a@x.org"}},
        {"nobody", {}},
        {"", {}},
    };
    for (const auto& c : list)
        EXPECT_EQ(addresses(W::listEmailRows(id, name, QString::fromLatin1(c.text))), c.rows)
            << c.text;
    // The student account window keeps each part as typed.
    EXPECT_EQ(addresses(W::studentEmailRows(id, name, QStringLiteral("a@x.org, b@y.org"))),
              QStringList({"a@x.org", " b@y.org"}));
    EXPECT_EQ(addresses(W::studentEmailRows(id, name, QString())), QStringList());
    // The family manager: addresses longer than seven characters, none that could add one.
    EXPECT_EQ(addresses(W::familyEmailRows(id, name, QStringLiteral("a@b.org"),
                                           QStringLiteral("ab@c.org"))),
              QStringList{"ab@c.org"});
    EXPECT_EQ(addresses(W::familyEmailRows(id, name, QStringLiteral("x@example.org;y@e.org"),
                                           QStringLiteral("z@example.org\r\nBcc: q@e.org"))),
              QStringList());
}

} // namespace
