#pragma once

// A row's tag as a list keeps it: the value as it was given.

#include <QVariant>

#include <utility>

class RowTag : public QVariant {
public:
    using QVariant::QVariant;
    RowTag(const QVariant& value) : QVariant(value) {}
    RowTag(QVariant&& value) noexcept : QVariant(std::move(value)) {}

    // The tag as it was given.
    QVariant value() const { return *this; }
};
