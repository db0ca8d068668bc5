#pragma once

// Makes the engine refuse the commit of a transaction that adds a row to `table`: each such
// row brings a row that breaks a deferred foreign key, which the engine checks only at the
// commit. undo() takes the trigger away again.

#include "store/DbConnection.h"

#include <gtest/gtest.h>

namespace RefusedCommit {

inline void arrange(DbConnection& db, const QString& table)
{
    for (const QString& sql :
         {QStringLiteral("PRAGMA foreign_keys = ON"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS CommitParent (y INTEGER PRIMARY KEY)"),
          QStringLiteral("CREATE TABLE IF NOT EXISTS CommitGuard (x INTEGER REFERENCES "
                         "CommitParent (y) DEFERRABLE INITIALLY DEFERRED)"),
          QStringLiteral("CREATE TRIGGER RefusedCommit AFTER INSERT ON %1 BEGIN INSERT INTO "
                         "CommitGuard VALUES (1); END")
              .arg(table)})
        ASSERT_TRUE(db.execute(sql))
            << sql.toStdString() << ": " << db.errorMessage().toStdString();
}

inline void undo(DbConnection& db)
{
    EXPECT_TRUE(db.execute(QStringLiteral("DROP TRIGGER IF EXISTS RefusedCommit")));
    EXPECT_TRUE(db.execute(QStringLiteral("PRAGMA foreign_keys = OFF")));
}

} // namespace RefusedCommit
