#pragma once

// What the fuzz targets share: the program started once per process, offscreen, in folders of
// its own, with every prompt answered at once and quietly.

#include <QByteArray>
#include <QString>

namespace FuzzProgram {

// Starts the Qt application, the program and Documents folders and App; with `withStore`, a
// fresh data file with the full schema is open as start-up opens it.
void start(bool withStore);
// Writes the bytes to a file of that name in the program folder; its path.
QString write(const QString& name, const QByteArray& bytes);
// The path the next file choosers answer (empty: cancelled).
void answerOpenFile(const QString& path);

} // namespace FuzzProgram
