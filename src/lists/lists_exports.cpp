// The List Wizard's list leaving the program: the ID and balance file, the Blackboard contact
// file and the list dump; the Export menu, the e-mail wizard's recipients, the letter writer,
// and the ID Card Viewer.

#include "lists/Lists.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "lists/ExportFilter.h"
#include "lists/IDCardWnd.h"
#include "lists/ListFile.h"
#include "mail/EmailWizard.h"
#include "mail/EmailWnd.h"
#include "store/KVB.h"

namespace {
const QString kNotDone = QStringLiteral("The export did not happen.");
const QString kPair = QStringLiteral("*|*");

QString today()
{
    return Dates::sqlDate(Dates::today());
}

// Writes the heading cells (when there are any) and one line per row of the list; says so
// when the file could not be made or written to its end.
void writeList(const SortableListbox& list, const QString& path, ListFile::Mode mode,
               bool ownerOnly, const QStringList& heading, ListFile::Tabs tabs,
               const std::function<QStringList(qint64 row)>& cells)
{
    ListFile file;
    bool written = file.open(path, mode, ownerOnly);
    if (written && !heading.isEmpty())
        written = file.writeLine(heading, tabs);
    for (qint64 row = 0; written && row < list.ListCount(); ++row)
        written = file.writeLine(cells(row), tabs);
    written = file.close() && written;
    if (!written)
        Prompt::message(kNotDone);
}

void showWindow(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

bool Lists::FamilyList() const
{
    return SearchType->text() == QLatin1String("Families");
}

// ---- Fixed exports
// -------------------------------------------------------------------------------

void Lists::ExportIDBalance()
{
    const QString path =
        ListFile::ask(QStringLiteral("BalanceExport.") + today() + QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    writeList(*STable, path, ListFile::Mode::Replace, false, {}, ListFile::Tabs::Between,
              [this](qint64 row) {
                  return QStringList{STable->Cell(row, 0), STable->Cell(row, 3)};
              });
}

void Lists::ExportBlackBoard()
{
    const QString path =
        ListFile::ask(QStringLiteral("Blackboard List.") + today() + QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    writeList(
        *STable, path, ListFile::Mode::Replace, false,
        {QStringLiteral("ReferenceCode"), QStringLiteral("ContactType"), QStringLiteral("Custom")},
        ListFile::Tabs::Between, [this](qint64 row) {
            return QStringList{STable->Cell(row, 0), QStringLiteral("Student"),
                               STable->Cell(row, 3)};
        });
}

void Lists::ExportFound()
{
    const QString date = today();
    if (STable->ListCount() == 0)
        return;
    const QString path = ListFile::ask(QStringLiteral("Export ") + date + QStringLiteral(".Txt"));
    if (path.isEmpty())
        return;
    QStringList heading;
    for (int c = 0; c < STable->columnCount(); ++c)
        heading << STable->headerItem()->text(c);
    // The list carries PINs: the file is for its owner only.
    writeList(*STable, path, ListFile::Mode::Append, true, heading, ListFile::Tabs::AfterEach,
              [this](qint64 row) {
                  QStringList cells;
                  for (int c = 0; c < KVB::kListColumns; ++c)
                      cells << STable->Cell(row, c);
                  return cells;
              });
}

// ---- The Export menu
// -----------------------------------------------------------------------------

void Lists::BtnExport_Action(const QString& text)
{
    if (text == QLatin1String("Record Info")) {
        const bool families = FamilyList();
        // An open filter made for the other kind of list is made anew for this one.
        ExportFilter* open = Windows::find<ExportFilter>();
        if (open && (open->Kind() == RecordInfoExport::Kind::Family) != families &&
            !Windows::close(open)) {
            BtnExport->setCaption(QStringLiteral("Export"));
            return;
        }
        ExportFilter* filter = ExportFilter::instance();
        if (families)
            filter->setWindowTitle(QStringLiteral("Family Export Filter"));
        showWindow(filter);
    } else if (text == QLatin1String("ID and Balance")) {
        ExportIDBalance();
    } else if (text == QLatin1String("Blackboard")) {
        ExportBlackBoard();
    }
    BtnExport->setCaption(QStringLiteral("Export"));
}

// ---- E-mail and letters
// --------------------------------------------------------------------------

void Lists::BtnEmail_Action()
{
    class App& app = App();
    if (Keyboard::CtrlDown()) {
        app.Emails = true;
        showWindow(EmailWnd::instance());
        return;
    }
    app.Emails = true;
    // A wizard of an earlier task is closed first, so nothing of it carries over.
    EmailWizard* wizard = EmailWizard::renew();
    if (!wizard)
        return;
    showWindow(wizard);
    wizard->SearchType->setText(SearchType->text());
    DisplayEmails();
    wizard->BuildAddField();
    wizard->CountRecipients();
}

void Lists::BtnLetters_Action()
{
    class App& app = App();
    app.Emails = false;
    app.EmailFromDataWnd = false;
    // A new letter writer lists this list's accounts, and only these.
    EmailWizard* wizard = EmailWizard::renew();
    if (!wizard)
        return;
    wizard->SearchType->setText(SearchType->text());
    wizard->BuildAddField();
    showWindow(wizard);
}

void Lists::DisplayEmails()
{
    EmailWizard* wizard = Windows::find<EmailWizard>();
    if (!wizard)
        return;
    wizard->EmailTo->DeleteAllRows();
    for (qint64 row = 0; row < STable->ListCount(); ++row) {
        const QString text = STable->Cell(row, 15);
        QStringList addresses;
        if (text.contains(QLatin1Char(','))) {
            // Each part, and each address of a family pair inside it, without blanks.
            for (const QString& part : text.split(QLatin1Char(','))) {
                for (QString address : part.split(kPair))
                    addresses << address.remove(QLatin1Char(' '));
            }
        } else {
            const QStringList pair = text.split(kPair);
            addresses << pair.at(0) << pair.value(1);
        }
        const QString name = STable->Cell(row, 2) + QLatin1Char(' ') + STable->Cell(row, 1);
        for (const QString& address : addresses) {
            // Only what is one address goes on: nothing that could add a recipient or a
            // command to the mail, and no empty recipient.
            if (EmailWizard::oneAddress(address))
                wizard->AddRecipient({STable->Cell(row, 0), name, address});
        }
    }
}

// ---- ID cards
// ------------------------------------------------------------------------------------

void Lists::BevelButton9_Action()
{
    // The viewer is modal: the List Wizard waits until it is closed.
    Prompt::runModal(IDCardWnd::instance());
}
