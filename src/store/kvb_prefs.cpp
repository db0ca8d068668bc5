// The preferences cache and its loading into App.

#include "store/KVB.h"

#include "app/App.h"

void KVB::PerfsMassLoad()
{
    ServerConnectCheck();
    PerfsLoad.clear();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select rowid,PNumber, PValue from Prefs"));
    if (!rows)
        return;
    PerfsLoad.reserve(size_t(rows->rowCount()));
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        PerfsLoad.emplace_back(rows->text(1), rows->text(2));
}

QString KVB::GetPerf(const QString& key)
{
    ServerConnectCheck();
    for (const auto& [number, value] : PerfsLoad) {
        if (number == key)
            return value;
    }
    return {};
}

void KVB::PrefsReadRates()
{
    ServerConnectCheck();
    class App& app = App();
    for (int row = 0; row <= 9; ++row) {
        app.RatesLunch[size_t(row)] = GetPerf(QString::number(101 + row));
        app.RatesBreak[size_t(row)] = GetPerf(QString::number(111 + row));
        app.RatesMilk[size_t(row)] = GetPerf(QString::number(121 + row));
        app.RatesSnack[size_t(row)] = GetPerf(QString::number(131 + row));
    }
    for (int item = 0; item <= 25; ++item) {
        app.AlaItem[size_t(item)] = GetPerf(QString::number(201 + item));
        app.AlaAmt[size_t(item)] = GetPerf(QString::number(251 + item));
    }
}

void KVB::PrefsReadTeachers()
{
    ServerConnectCheck();
    class App& app = App();
    // Refilled from scratch, so loading the preferences again never doubles the lists.
    app.Teachers = QStringList{QString()};
    app.Grades = QStringList{QString()};
    for (int key = 500; key <= 699; ++key) {
        const QString name = GetPerf(QString::number(key));
        if (name.size() >= 2)
            app.Teachers << name;
    }
    for (int key = 700; key <= 750; ++key) {
        const QString grade = GetPerf(QString::number(key));
        if (!grade.isEmpty())
            app.Grades << grade;
    }
}

void KVB::PrefsRead() { ServerConnectCheck(); }
