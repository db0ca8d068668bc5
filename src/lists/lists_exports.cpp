// The List Wizard's list leaving the program: the ID and balance file, the Blackboard contact
// file and the list dump; the Export menu, the e-mail and letter buttons,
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

QString today()
{
    return Dates::sqlDate(Dates::today());
}

// Writes the heading cells (when there are any) and one line per row of the list; says so
// when the file could not be made or written to its end.
void writeList(const SortableListbox& list, const QString& path, ListFile::Mode mode,
               const QStringList& heading, ListFile::Tabs tabs,
               const std::function<QStringList(qint64 row)>& cells)
{
    ListFile file;
    bool written = file.open(path, mode);
    if (written && !heading.isEmpty())
        written = file.writeLine(heading, tabs);
    for (qint64 row = 0; written && row < list.ListCount(); ++row)
        written = file.writeLine(cells(row), tabs);
    written = file.close() && written;
    if (!written)
        Prompt::message(kNotDone +
                        (file.refusal().isEmpty() ? QString() : QChar(13) + file.refusal()));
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
    writeList(*STable, path, ListFile::Mode::Replace, {}, ListFile::Tabs::Between,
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
        *STable, path, ListFile::Mode::Replace,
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
        heading << STable->heading(c);
    writeList(*STable, path, ListFile::Mode::Append, heading, ListFile::Tabs::AfterEach,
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
    if (Keyboard::CtrlDown()) {
        App().Emails = true;
        showWindow(EmailWnd::instance());
        return;
    }
    EmailWizard::FromList(true);
}

void Lists::BtnLetters_Action()
{
    EmailWizard::FromList(false);
}

// ---- ID cards
// ------------------------------------------------------------------------------------

void Lists::BevelButton9_Action()
{
    // The viewer is modal: the List Wizard waits until it is closed.
    Prompt::runModal(IDCardWnd::instance());
}
