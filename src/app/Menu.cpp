#include "app/Menu.h"

#include "app/App.h"

namespace Menu {

QMenuBar* create(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    QMenu* file = bar->addMenu(QStringLiteral("File"));
    QAction* quit = file->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    QObject::connect(quit, &QAction::triggered, parent, [] { App().quit(0); });
    bar->addMenu(QStringLiteral("Edit"));
    bar->addMenu(QStringLiteral("Data Entry"));
    bar->addMenu(QStringLiteral("Reports"));
    bar->addMenu(QStringLiteral("Utilities"));
    return bar;
}

} // namespace Menu
