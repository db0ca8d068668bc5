#pragma once

// A statement that a window hands to the store together with the values it binds. Windows
// build the text of a search; every typed or scanned value travels in params, never in sql.

#include <QString>
#include <QStringList>
#include <QVariantList>

struct SqlQuery {
    QString sql;
    QVariantList params;

    SqlQuery() = default;
    SqlQuery(QString text, QVariantList values = {}) // NOLINT: a fixed text is a query
        : sql(std::move(text)), params(std::move(values))
    {}
    SqlQuery(const char* text) : sql(QString::fromUtf8(text)) {} // NOLINT

    // True when the text is one statement that only reads: it starts with SELECT. A second
    // statement behind it is refused by the connection itself.
    bool readsOnly() const;

    // The marks of an "IN (...)" list for these values ("?,?,?"), the values appended to
    // params, so that a list of keys is bound like any other value.
    static QString inList(const QStringList& values, QVariantList& params);
};
