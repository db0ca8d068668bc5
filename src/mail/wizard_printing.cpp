// The letter writer's letters: one merged letter a page for every recipient, stepping
// through the recipients on screen, and the sample merge of the first one.

#include "mail/EmailWizard.h"

#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "store/KVB.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <cmath>

namespace {

// Merges the letter template with one recipient's account at a time, for paper or for the screen.
// loadRecipient() brings in the account's values, ReplaceFields() writes them into the editor's
// text, and PrintLetter() draws whatever the editor then holds. Merging uses up the markers, so
// the print run and the stepping put the template back before each recipient. Accounts that cannot
// be loaded are skipped and named to the user.
constexpr qint64 kMargin = 70;
constexpr qint64 kBlockWidth = 468;
constexpr qint64 kBlockHeight = 720;
// Margins that leave no width still print, an inch wide.
constexpr qint64 kNarrowest = 72;

// A value for which Money::whole gives no result counts as 0; as a width, that makes letterBlock()
// fall back to kNarrowest.
qint64 truncated(double points)
{
    return Money::whole<qint64>(points).value_or(0);
}

// The message for recipients whose account is gone.
void reportMissing(const QStringList& names)
{
    if (names.isEmpty())
        return;
    Prompt::message(QStringLiteral("These letters were not printed because their account "
                                   "could not be found:") +
                        GeneralUtils::CR() + names.join(GeneralUtils::CR()),
                    Prompt::Icon::Caution);
}

} // namespace

// The typed margins come on top of the fixed ones: left 30 and right 38 give x = 70 + 30 = 100 and
// width 468 - 30 - 38 = 400. Left 300 and right 200 would give -32, so the width becomes 72.
QRect EmailWizard::letterBlock() const
{
    const double left = Money::readNumber(leftM->text());
    const double right = Money::readNumber(RightM->text());
    qint64 width = truncated(double(kBlockWidth) - left - right);
    if (width <= 0)
        width = kNarrowest;
    return QRect(int(truncated(double(kMargin) + left)), int(kMargin), int(width),
                 int(kBlockHeight));
}

void EmailWizard::PrintLetter(PageGraphics& g)
{
    const QRect block = letterBlock();
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(FontST->text().toInt());
    g.drawTextBlock(letterText(), block.x(), block.y(), block.width(), block.height());
}

void EmailWizard::Print_Action()
{
    PrintTestPrint();
}

void EmailWizard::PrintTestPrint()
{
    if (EmailTo->topLevelItemCount() == 0) {
        Prompt::beep();
        return;
    }
    QStringList missing;
    Printing::printReport(QStringLiteral("letters"), false, [&](PageGraphics& g) {
        int printed = 0;
        for (int i = 0; i < EmailTo->topLevelItemCount(); ++i) {
            // Without this, the second page would repeat the first recipient's values, since the
            // editor still holds the merged text.
            setLetterText(App().Letter);
            // A letter never goes out with the values of the account loaded before.
            if (!loadRecipient(i)) {
                missing << EmailTo->topLevelItem(i)->text(0) + QLatin1Char(' ') +
                               EmailTo->topLevelItem(i)->text(1);
                continue;
            }
            ReplaceFields();
            // Counts printed letters, not rows: if row 0 is missing, row 1 still starts on the
            // first page, and no blank page follows the last letter.
            if (printed++ > 0)
                g.nextPage();
            PrintLetter(g);
        }
    });
    reportMissing(missing);
}

void EmailWizard::StepLetter_Action()
{
    // The editor is about to hold one recipient's values, and Save_Action() would store them as
    // the template.
    Save->hide();
    const int rows = EmailTo->topLevelItemCount();
    if (rows == 0)
        return;
    int r = -1;
    for (int i = 0; i < rows && r < 0; ++i) {
        if (EmailTo->topLevelItem(i)->isSelected())
            r = i;
    }
    if (r < 0) {
        r = 0;
        EmailTo->setCurrentItem(EmailTo->topLevelItem(0));
    }
    if (loadRecipient(r)) {
        if (App().RDB->DBGetLetter(Subject->text())) {
            setLetterText(App().Letter);
            ReplaceFields();
        }
    } else {
        reportMissing({EmailTo->topLevelItem(r)->text(0) + QLatin1Char(' ') +
                       EmailTo->topLevelItem(r)->text(1)});
    }
    // Moves on after a missing account too, so the next step takes the following row; on the last
    // row it beeps and stays.
    if (r < rows - 1)
        EmailTo->setCurrentItem(EmailTo->topLevelItem(r + 1));
    else
        Prompt::beep();
}

// Merges into the text the editor holds now, without reading the template again; nothing goes to
// the printer.
void EmailWizard::TestPrint_Action()
{
    Save->hide();
    if (EmailTo->topLevelItemCount() == 0)
        return;
    if (!loadRecipient(0)) {
        reportMissing({EmailTo->topLevelItem(0)->text(0) + QLatin1Char(' ') +
                       EmailTo->topLevelItem(0)->text(1)});
        return;
    }
    ReplaceFields();
}
