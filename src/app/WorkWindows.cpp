#include "app/WorkWindows.h"

#include <QPointer>
#include <map>

namespace {
struct Entry {
    WorkWindows::Accessor accessor;
    QPointer<QWidget> window;
};
std::map<QString, Entry>& registry()
{
    static std::map<QString, Entry> entries;
    return entries;
}
} // namespace

namespace WorkWindows {

void provide(const QString& name, Accessor accessor)
{
    registry()[name] = Entry{std::move(accessor), nullptr};
}

void clear() { registry().clear(); }

bool available(const QString& name)
{
    const auto found = registry().find(name);
    return found != registry().end() && found->second.accessor;
}

QWidget* existing(const QString& name)
{
    const auto found = registry().find(name);
    return found == registry().end() ? nullptr : found->second.window.data();
}

QWidget* fetch(const QString& name)
{
    if (!available(name))
        return nullptr;
    Entry& entry = registry()[name];
    if (!entry.window)
        entry.window = entry.accessor();
    return entry.window;
}

} // namespace WorkWindows
