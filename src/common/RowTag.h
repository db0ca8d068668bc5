#pragma once

// A row's tag as a long list keeps it. Most lists tag each row with a whole number (a
// student's or an entry's ID), which is kept in place; any other value is held apart, as
// given. Half the room of a QVariant, and a district's list of numbers frees nothing of its
// own when it goes.

#include <QVariant>

#include <utility>

class RowTag {
public:
    RowTag() noexcept { m_held.number = 0; }
    // Only a number given as a whole number of 64 bits: an int is a QVariant, kept as one.
    explicit RowTag(qlonglong number) noexcept : m_kind(Kind::Number) { m_held.number = number; }
    RowTag(const QVariant& value) { hold(QVariant(value)); }
    RowTag(QVariant&& value) { hold(std::move(value)); }
    RowTag(const RowTag& other) : m_kind(other.m_kind)
    {
        if (m_kind == Kind::Other)
            m_held.other = new QVariant(*other.m_held.other);
        else
            m_held.number = other.m_held.number;
    }
    RowTag(RowTag&& other) noexcept : m_held(other.m_held), m_kind(other.m_kind)
    {
        other.m_kind = Kind::Null;
    }
    RowTag& operator=(RowTag other) noexcept
    {
        std::swap(m_held, other.m_held);
        std::swap(m_kind, other.m_kind);
        return *this;
    }
    ~RowTag()
    {
        if (m_kind == Kind::Other)
            delete m_held.other;
    }

    // The tag as it was given.
    QVariant value() const
    {
        switch (m_kind) {
        case Kind::Null:
            return {};
        case Kind::Number:
            return QVariant(qlonglong(m_held.number));
        case Kind::Other:
            break;
        }
        return *m_held.other;
    }
    // Whether letting the tag go gives back a block of its own.
    bool holdsBlock() const { return m_kind == Kind::Other; }

    // As their values compare.
    friend bool operator==(const RowTag& a, const RowTag& b)
    {
        if (a.m_kind == Kind::Number && b.m_kind == Kind::Number)
            return a.m_held.number == b.m_held.number;
        return a.value() == b.value();
    }

private:
    enum class Kind : quint8 { Null, Number, Other };

    void hold(QVariant&& value)
    {
        if (!value.isValid()) {
            m_held.number = 0;
            return;
        }
        if (value.typeId() == QMetaType::LongLong) {
            m_kind = Kind::Number;
            m_held.number = value.toLongLong();
            return;
        }
        m_kind = Kind::Other;
        m_held.other = new QVariant(std::move(value));
    }

    union {
        qint64 number;
        QVariant* other;
    } m_held;
    Kind m_kind = Kind::Null;
};
