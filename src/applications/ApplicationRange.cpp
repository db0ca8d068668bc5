/*
 * Narrows the shared current list to students with an application of one method, for one month or
 * for the whole data file. open() puts the method into a read-only field and remembers the
 * caller's two labels. The menu choice then drives BTNApplicationSearch_Action, which refills the
 * list, writes the labels, applies the method and month, and closes the dialog. The menu text
 * itself carries the month, so its format matters to the search.
 */
#include "applications/ApplicationRange.h"

#include "app/App.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "common/SortableListbox.h"
#include "store/KVB.h"

namespace {
// The text before the dash goes to the store as the month and the text after it into the search
// name, so each entry must keep its one dash.
const char* const kMonths[] = {"08-August",   "09-September", "10-October",  "11-November",
                               "12-December", "01-January",   "02-February", "03-March",
                               "04-April",    "05-May",       "06-June",     "07-July"};
} // namespace

ApplicationRange* ApplicationRange::instance()
{
    if (auto* open = Windows::find<ApplicationRange>())
        return open;
    return new ApplicationRange;
}

// A call while the dialog is open reuses it: the new method and labels replace the earlier ones,
// and the next search uses them.
ApplicationRange* ApplicationRange::open(const QString& method, QLabel* searchType, QLabel* display)
{
    ApplicationRange* dialog = instance();
    dialog->m_searchType = searchType;
    dialog->m_display = display;
    dialog->ApplicationType->setText(method);
    dialog->show();
    dialog->raise();
    return dialog;
}

ApplicationRange::ApplicationRange()
    : QWidget(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ApplicationRange"));
    setWindowTitle(QStringLiteral("Application Range"));
    resize(162, 64);
    setMinimumSize(64, 64);

    ApplicationType = new QLineEdit(this);
    ApplicationType->setGeometry(9, 3, 144, 22);
    ApplicationType->setReadOnly(true);
    BTNApplicationSearch = new BevelButton(QStringLiteral("Choose Search Range"), this);
    BTNApplicationSearch->setGeometry(9, 27, 144, 30);
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(12);
    BTNApplicationSearch->setFont(font);
    BTNApplicationSearch->setMenu(new QMenu(BTNApplicationSearch));
    connect(BTNApplicationSearch->menu(), &QMenu::triggered, this,
            [this](QAction* chosen) { BTNApplicationSearch_Action(chosen->text()); });
    BTNApplicationSearch_Open();
    Windows::add(this);
    Event_Open();
}

void ApplicationRange::BTNApplicationSearch_Open()
{
    QMenu* menu = BTNApplicationSearch->menu();
    menu->clear();
    for (const char* month : kMonths)
        menu->addAction(QLatin1String(month));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Entire Database"));
    menu->addSeparator();
}

void ApplicationRange::Event_Open()
{
    Code::CenterStage(this);
}

void ApplicationRange::BTNApplicationSearch_Action(const QString& item)
{
    KVB& store = *App().RDB;
    // "08-August" splits into "08" and "August". "Entire Database" has no dash, so its whole text
    // becomes the month argument and monthName stays empty.
    const QString month = item.section(QLatin1Char('-'), 0, 0);
    const QString monthName = item.section(QLatin1Char('-'), 1);
    const QString method = ApplicationType->text();
    SortableListbox* list = CurrentList::table();
    // The free and reduced students, in the store's order, whatever the list held before.
    if (list) {
        list->DeleteAllRows();
        store.DisplayList(QStringLiteral("Students"), list,
                          SqlQuery(QStringLiteral("Status IN ('F', 'R', 'R2')")), false);
    }
    // The dialog is not modal, so a label can be destroyed while it is open; its QPointer is then
    // null and the label is skipped.
    if (m_searchType)
        m_searchType->setText(QStringLiteral("Students"));
    if (m_display)
        m_display->setText(item.contains(QLatin1Char('-'))
                               ? QStringLiteral("Application by ") + method +
                                     QStringLiteral(" for ") + monthName
                               : QStringLiteral("All Application by ") + method);
    // Works on the rows loaded above, so it has to follow the refill.
    if (list)
        store.DisplayApplicationCategory(list, method, month);
    close();
}
