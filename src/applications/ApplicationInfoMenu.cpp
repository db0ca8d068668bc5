#include "applications/ApplicationInfoMenu.h"

#include "app/App.h"
#include "applications/ApplicationRange.h"
#include "common/SortableListbox.h"
#include "lists/CurrentList.h"
#include "store/KVB.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {
const char* const kItems[] = {"INCOME", "DC", "CATEGORICALLY", "Any",
                              "All Free or Reduced without Applications"};

// Refills the current list with the students of the condition, keeps those with entries (or
// without), and names the search.
void searchEntries(const QString& condition, bool withEntries, const QString& name,
                   QLabel* searchType, QLabel* display)
{
    KVB& store = *App().RDB;
    SortableListbox* list = CurrentList::table();
    if (list) {
        list->DeleteAllRows();
        store.DisplayList(QStringLiteral("Students"), list, SqlQuery(condition), false);
        store.DisplayApplicationAny(list, withEntries);
    }
    if (searchType)
        searchType->setText(QStringLiteral("Students"));
    if (display)
        display->setText(name);
}
} // namespace

namespace ApplicationInfoMenu {

void attach(QMenu* menu, QLabel* searchType, QLabel* display)
{
    if (!menu)
        return;
    menu->clear();
    // Each row keeps its text as its data too, as the List Wizard's menu buttons read rows.
    for (const char* item : kItems)
        menu->addAction(QLatin1String(item))->setData(QString::fromLatin1(item));
    const QPointer<QLabel> type(searchType);
    const QPointer<QLabel> name(display);
    QObject::connect(menu, &QMenu::triggered, menu, [type, name](QAction* chosen) {
        choose(chosen->data().toString(), type, name);
    });
}

void choose(const QString& item, QLabel* searchType, QLabel* display)
{
    if (item == QLatin1String("Any")) {
        searchEntries(QString(), true, QStringLiteral("Any Application"), searchType, display);
    } else if (item == QLatin1String("All Free or Reduced without Applications")) {
        searchEntries(QStringLiteral("Status IN ('F', 'R', 'R2')"), false, item, searchType,
                      display);
    } else {
        ApplicationRange::open(item, searchType, display);
    }
}

} // namespace ApplicationInfoMenu
