#pragma once

// The one schema of the system: the data file, the server database, the backup copy and the
// upload file are all made from these statements.

#include <QStringList>

namespace Schema {

// The seventeen statements of the creating script, in the order they run.
const QStringList& createScript();

// Single statements that the in-place upgrade and the yearly updater also run.
QString createLetters();
QString createApplicationWithNotes(); // the upgrade's form, with ApplicationNotes fourth
QString createParentCheck();
// The index that finds one student's application entries without reading them all.
QString createApplicationLinkIndex();
// The index that finds one family by its number (each listed member's family is looked up).
QString createFamilyIDIndex();

} // namespace Schema
