#pragma once

// Where the program keeps its files. The program folder holds the data file, the connection
// script, the window-position file and the installation settings; the Documents folder holds
// the externals tree. Both are resolved here and nowhere else.

#include <QString>

namespace Paths {

// The program folder: set from --folder or PLATEWELL_FOLDER, else "Platewell" in the user's
// home folder, which start-up makes when it is missing.
QString programFolder();
void setProgramFolder(const QString& dir);

// The user's Documents folder: PLATEWELL_DOCUMENTS, else the platform's Documents folder.
// Ends with the path separator.
QString documentsFolder();
void setDocumentsFolder(const QString& dir);

// The path of a file in the program folder. An existing file whose name differs only in
// letter case is the one meant; otherwise the name as given.
QString programFile(const QString& name);

// Reads the folder choices from the command line and the environment; call once at start.
void configure(const QStringList& arguments);

} // namespace Paths
