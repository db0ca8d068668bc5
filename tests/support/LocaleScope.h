#pragma once

// A language and region for one test: QLocale() (and every default-constructed QCollator) is
// the one named until the scope ends, whatever the machine running the tests is set to.

#include <QLocale>

class LocaleScope {
public:
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QLatin1String(name))); }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale m_before;
};
