#pragma once

// What both import windows do alike with a student import file: choosing it, reading its
// header line into the mapping list, moving field names between the field list and the
// mapping, telling whether the ID is mapped, the log's dated heading, and the picture import.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class BevelButton;
class QRect;
class TextLog;
class QWidget;
class SortableListbox;

namespace ImportMapping {

// A list of the import windows: one selected row, fixed columns, no horizontal scrolling.
SortableListbox* makeList(QWidget* parent, const QRect& place, int columns);

// Refills the field list with these names and the empty row (which unmaps a column), sorted
// without regard to case, and empties the mapping list.
void resetFields(SortableListbox* fields, SortableListbox* mapping, QStringList names);

// Find Import File: asks for a file and reads its header line into a new mapping, which
// `reset` (the window's own reset) starts: one unmapped row per header field, none for a line
// of fewer than two. Both lists are enabled. The file's path; empty when the choice was
// cancelled or the file could not be read (with a beep), and when its first line is one field
// with commas or semicolons in it, which says how to save the roster as tab-separated text.
QString readImportFile(SortableListbox* mapping, SortableListbox* fields,
                       const std::function<void()>& reset);
// The fields of a file's header line; nullopt when the file cannot be read.
std::optional<QStringList> headerFields(const QString& path, QString* refusal = nullptr);

// Maps the chosen name of the field list onto the selected row of the mapping list; the name
// that row held goes back to the top of the field list. False when no row is selected.
// With `advance` the next row is selected, so columns are mapped one after another.
bool moveField(SortableListbox* mapping, SortableListbox* fields, bool advance);

// True when the first row mapped to "ID" has a header text: a run can find every line's ID.
bool idReady(const SortableListbox* mapping);

// The rule of hyphens under a heading.
QString rule();
// Adds a text and one carriage return at the end of a log.
void addLog(TextLog* log, const QString& text);
// The lines of the log's dated heading: the long date, the long time, the rule.
QStringList datedHeading();
// Adds the dated heading to a log.
void addLogDate(TextLog* log);

// A push button of the import windows, which takes no focus.
BevelButton* button(QWidget* parent, const char* caption, const QRect& place, bool enabled);

// Asks for a picture folder and stores the photos found there; the students without one are
// listed in the older import window's log.
void addPictures();

} // namespace ImportMapping
