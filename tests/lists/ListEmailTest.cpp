// The List Wizard's Email and Letters buttons: the e-mail wizard's recipients from the list's
// addresses (only what is one address), the bulk e-mail window with Ctrl, and the letter
// writer made anew for every list.

#include "ListsFixture.h"

#include "common/Keyboard.h"
#include "mail/EmailWizard.h"
#include "mail/EmailWnd.h"

namespace {

class ListEmailTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        exec(QStringLiteral("Insert into Letters (Subject, Letter, Active) values ('Welcome', "
                            "'Hi', 'YES')"));
    }
    // Rows of ID, Last, First and the Email column's text.
    static void fill(Lists& w, const QString& kind, const QList<QStringList>& rows)
    {
        w.SearchType->setText(kind);
        w.STable->DeleteAllRows();
        for (const QStringList& row : rows) {
            QStringList cells = row.mid(0, 3);
            while (cells.size() < 15)
                cells << QString();
            cells << row.value(3);
            w.STable->AddRow(cells);
        }
    }
    static QList<QStringList> recipients(const EmailWizard* wizard)
    {
        QList<QStringList> rows;
        for (int r = 0; r < wizard->EmailTo->topLevelItemCount(); ++r) {
            const QTreeWidgetItem* item = wizard->EmailTo->topLevelItem(r);
            rows << QStringList{item->text(0), item->text(1), item->text(2)};
        }
        return rows;
    }
};

TEST_F(ListEmailTest, EmailListsEveryPartThatIsOneAddressAndNothingElse)
{
    Lists& w = open();
    const struct {
        const char* email;
        QStringList addresses;
    } cases[] = {
        {"ann@x.org", {"ann@x.org"}},
        {"di@x.org, mom@y.org", {"di@x.org", "mom@y.org"}},
        {"a@x.org*|*b@y.org", {"a@x.org", "b@y.org"}},
        {"*|*b@y.org", {"b@y.org"}},
        {"a@x.org*|*", {"a@x.org"}},
        {"same@x.org*|*same@x.org", {"same@x.org", "same@x.org"}},
        {"*|*", {}},
        {"", {}},
        {"none", {}},
        // Blanks stay in a pair, and go from the parts of a comma list.
        {" ann@x.org", {" ann@x.org"}},
        // A family pair inside a comma list is cut as well.
        {"a@x.org*|*b@y.org, c@z.org", {"a@x.org", "b@y.org", "c@z.org"}},
        // Empty parts are no recipients.
        {"a@x.org,,", {"a@x.org"}},
        // Texts that would end an address or start another one in a mail command.
        {"a@x.org\r\nRCPT TO:<evil@y.org>", {}},
        {"evil@y.org>\r\nDATA", {}},
        {"x@y.org,<evil@z.org>", {"x@y.org"}},
        {"a@b@c.org", {}},
        {"bell\a@x.org", {}},
        {"tab\t@x.org", {}},
    };
    for (const auto& c : cases) {
        fill(w, QStringLiteral("Students"), {{"101", "Diaz", "Di", QString::fromLatin1(c.email)}});
        w.BtnEmail->click();
        EmailWizard* wizard = Windows::find<EmailWizard>();
        ASSERT_NE(wizard, nullptr);
        QStringList got;
        for (const QStringList& row : recipients(wizard)) {
            EXPECT_EQ(row.mid(0, 2), QStringList({"101", "Di Diaz"}));
            got << row.at(2);
        }
        EXPECT_EQ(got, c.addresses) << c.email;
        EXPECT_EQ(wizard->toSend->text(), QString::number(c.addresses.size()));
    }
    EXPECT_TRUE(prompts->messages.isEmpty());
}

TEST_F(ListEmailTest, EmailFillsAFreshWizardForTheListsKind)
{
    Lists& w = open();
    app().EmailFromDataWnd = true;
    fill(w, QStringLiteral("Families"),
         {{"7", "Baker", "Pat", "bakers@x.org*|*pat@y.org"},
          {"8", "Diaz", "Dee", ""},
          {"9", "Ghost", "Gil", "g@x.org"}});
    w.BtnEmail->click();
    EmailWizard* wizard = Windows::find<EmailWizard>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(app().Emails);
    EXPECT_TRUE(app().EmailFromDataWnd); // the e-mail path leaves it
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Email Wizard"));
    EXPECT_EQ(wizard->SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(recipients(wizard), QList<QStringList>({{"7", "Pat Baker", "bakers@x.org"},
                                                      {"7", "Pat Baker", "pat@y.org"},
                                                      {"9", "Gil Ghost", "g@x.org"}}));
    EXPECT_EQ(wizard->toSend->text(), QStringLiteral("3"));
    EXPECT_EQ(wizard->AddField->count(), 15);
    EXPECT_EQ(wizard->AddField->itemText(0), QStringLiteral("Select Field To Add..."));
    EXPECT_EQ(wizard->AddField->itemText(10), QStringLiteral("Email"));
    EXPECT_EQ(wizard->LetterPop->itemText(1), QStringLiteral("Welcome"));
    // E-mail mode: attachment shown, the letter margins hidden, a taller editor.
    EXPECT_FALSE(wizard->BrowseAttachment->isHidden());
    EXPECT_TRUE(wizard->leftM->isHidden());
    EXPECT_EQ(wizard->Letter->height(), 515);

    // An empty student list: a new wizard with no recipients.
    fill(w, QStringLiteral("Students"), {});
    w.BtnEmail->click();
    settle();
    wizard = Windows::find<EmailWizard>();
    EXPECT_EQ(wizard->toSend->text(), QStringLiteral("0"));
    EXPECT_EQ(wizard->AddField->count(), 25);

    // A data file without letters yet opens the wizard without a word; one whose letters
    // cannot be read says so, after the engine's own message at each of its two fills.
    exec(QStringLiteral("Delete from Letters"));
    wizard->close();
    settle();
    w.BtnEmail->click();
    settle();
    ASSERT_NE(Windows::find<EmailWizard>(), nullptr);
    EXPECT_EQ(Windows::find<EmailWizard>()->LetterPop->count(), 0);
    Windows::find<EmailWizard>()->close();
    settle();
    exec(QStringLiteral("Drop table Letters"));
    prompts->onMessage().onMessage().onMessage(QStringLiteral("Couldn't load letters."));
    w.BtnEmail->click();
}

TEST_F(ListEmailTest, CtrlEmailOpensTheBulkWindowWithOneRowPerAddress)
{
    Lists& w = open();
    fill(w, QStringLiteral("Students"),
         {{"101", "Diaz", "Di", "di@x.org, mom@y.org"},
          {"102", "Evans", "Ed", "none"},
          {"7", "Baker", "Pat", "a@x.org*|*b@y.org"}});
    w.STable->setCell(0, 3, QStringLiteral("-5.01"));
    w.STable->setCell(0, 16, QStringLiteral("4321"));
    app().EmailMsg1 = QStringLiteral("You owe");
    app().Emails = false;
    Keyboard::setCtrlSource([] { return true; });
    w.BtnEmail->click();
    EXPECT_EQ(Windows::find<EmailWizard>(), nullptr);
    EmailWnd* bulk = Windows::find<EmailWnd>();
    ASSERT_NE(bulk, nullptr);
    EXPECT_TRUE(app().Emails);
    EXPECT_EQ(bulk->windowTitle(), QStringLiteral("Email Window"));
    EXPECT_EQ(bulk->emailto->ListCount(), 4);
    QStringList first;
    for (int c = 0; c < 6; ++c)
        first << bulk->emailto->Cell(0, c);
    EXPECT_EQ(first, QStringList({"Diaz", "Di", "-5.01", "di@x.org", "101", "4321"}));
    EXPECT_EQ(bulk->emailto->Cell(3, 3), QStringLiteral("b@y.org"));
    EXPECT_EQ(bulk->msg1->toPlainText(), QStringLiteral("You owe"));
    // Open already: brought back as it is.
    fill(w, QStringLiteral("Students"), {});
    w.BtnEmail->click();
    EXPECT_EQ(Windows::find<EmailWnd>(), bulk);
    EXPECT_EQ(bulk->emailto->ListCount(), 4);
}

TEST_F(ListEmailTest, LettersOpenALetterWriterForThisListOnly)
{
    Lists& w = open();
    app().Emails = true;
    app().EmailFromDataWnd = true;
    fill(w, QStringLiteral("Students"),
         {{"101", "Diaz", "Di", "di@x.org"}, {"102", "Evans", "Ed", ""}});
    w.BtnLetters->click();
    EmailWizard* letters = Windows::find<EmailWizard>();
    ASSERT_NE(letters, nullptr);
    EXPECT_FALSE(app().Emails);
    EXPECT_FALSE(app().EmailFromDataWnd);
    EXPECT_EQ(letters->windowTitle(), QStringLiteral("Letter Writer"));
    EXPECT_EQ(recipients(letters),
              QList<QStringList>({{"101", "Di Diaz", ""}, {"102", "Ed Evans", ""}}));
    EXPECT_EQ(letters->toSend->text(), QStringLiteral("2"));
    EXPECT_EQ(letters->SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(letters->AddField->count(), 25);
    EXPECT_TRUE(letters->BrowseAttachment->isHidden());
    EXPECT_TRUE(letters->SpecialPOPUP1->isHidden());
    EXPECT_FALSE(letters->leftM->isHidden());

    // Another list: another letter writer, with none of the first list's accounts.
    fill(w, QStringLiteral("Families"), {{"7", "Baker", "Pat", ""}});
    w.BtnLetters->click();
    settle();
    letters = Windows::find<EmailWizard>();
    EXPECT_EQ(recipients(letters), QList<QStringList>({{"7", "Pat Baker", ""}}));
    EXPECT_EQ(letters->AddField->count(), 15);

    // Email after Letters on the same list: an e-mail wizard with the list's addresses.
    fill(w, QStringLiteral("Students"),
         {{"101", "Diaz", "Di", "di@x.org, mom@y.org"}, {"102", "Evans", "Ed", ""}});
    w.BtnLetters->click();
    settle();
    w.BtnEmail->click();
    settle();
    EmailWizard* mail = Windows::find<EmailWizard>();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->windowTitle(), QStringLiteral("Email Wizard"));
    EXPECT_EQ(recipients(mail), QList<QStringList>({{"101", "Di Diaz", "di@x.org"},
                                                    {"101", "Di Diaz", "mom@y.org"}}));
}

} // namespace
