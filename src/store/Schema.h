#pragma once

// The one schema of the system: the data file, the server database, the backup copy and the
// upload file are all made from these statements.

#include <QStringList>

#include <vector>

namespace Schema {

// The statements of the creating script, in the order they run.
const QStringList& createScript();

// Single statements that the in-place upgrade and the yearly updater also run.
QString createLetters();
QString createApplicationWithNotes(); // the upgrade's form, with ApplicationNotes fourth
QString createParentCheck();
// The index that finds one student's application entries without reading them all.
QString createApplicationLinkIndex();
// The index that finds one family by its number (each listed member's family is looked up).
QString createFamilyIDIndex();
// The table of the store's code operations, which only they make.
QString createCode();
// The index that finds one account's pending entries (the register sums them at every scan)
// without reading the whole queue.
QString createMealIDIndex();
// The unique index of the pending rows' own keys (Meal.EntryKey): a row written again with
// the key it was written with stores nothing more. Rows without a key (NULL) are not bound
// by it.
QString createMealEntryKeyIndex();
// The column of a pending row's own key, which the files written from the table leave out.
QString mealEntryKey();
// The keys of pending rows that have left the queue (posted, or deleted by the office), each
// with the date it left, and its indexes: a row written again with its key after its row was
// posted stores nothing, as while the row was pending.
QString createPostedKeys();
QStringList createPostedKeysIndexes();

// What the in-place upgrade adds when it is missing: an older data file may lack these.
const QStringList& upgradeTables();
struct TableColumn {
    QString table;
    QString column;
};
const std::vector<TableColumn>& upgradeColumns();
// The indexes the in-place upgrade makes when they are missing.
const QStringList& upgradeIndexes();

// The tables of the creating script with their column names, less what the upgrade adds: a
// data file without one of these cannot be worked with.
struct NeededTable {
    QString name;
    QStringList columns;
};
const std::vector<NeededTable>& neededTables();

// Everything the program makes in a data file: every table it creates with every column it
// gives it (the creating script's, the upgrade's and the yearly updater's), and its indexes.
// It makes no trigger and no view.
struct OwnSchema {
    std::vector<NeededTable> tables;
    QStringList indexes;
};
const OwnSchema& ownSchema();

} // namespace Schema
