#pragma once

// The current-record properties of App that a table's columns are copied into, taken as texts
// in the columns' order and set from such texts: what a record window opened, kept for its save.

#include "app/App.h"

#include <QString>
#include <array>
#include <cstddef>

namespace PropertyTexts {

// `Column` has the App property it is copied into as `property`.
template <class Column, size_t N>
std::array<QString, N> take(const Column (&columns)[N])
{
    const class App& app = App();
    std::array<QString, N> texts;
    for (size_t i = 0; i < N; ++i)
        texts[i] = app.*columns[i].property;
    return texts;
}

template <class Column, size_t N>
void put(const Column (&columns)[N], const std::array<QString, N>& texts)
{
    class App& app = App();
    for (size_t i = 0; i < N; ++i)
        app.*columns[i].property = texts[i];
}

} // namespace PropertyTexts
