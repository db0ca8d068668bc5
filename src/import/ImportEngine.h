#pragma once

// The student record import: reads a tab-separated student file by the column mapping the
// user built in the Import Wizard and adds, updates or merges students ("IMPORT", "CHANGE",
// "MESH"), asking about stored and missing IDs, with a log and totals. The wizard window is
// reached only through ImportWizardView, so the run can be driven by any window (or a test).

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// What the import run needs of the Import Wizard window.
class ImportWizardView {
public:
    virtual ~ImportWizardView() = default;

    // Column 1 of every row of the mapping list, in row order: the student field mapped to
    // field r+1 of each line, or empty.
    virtual QStringList mappedFields() const = 0;
    // The file chosen with Get File.
    virtual QString importFile() const = 0;
    // "Compare Status" is on: the code boxes below translate the file's status texts.
    virtual bool compareStatus() const = 0;
    // The texts of the code boxes for F, R, R2, P1, P2, P3 and A, in that order.
    virtual std::array<QString, 7> statusCodeBoxes() const = 0;

    // Appends the text and a carriage return to the log.
    virtual void AddLog(const QString& text) = 0;
    // Appends today's long date, the long time and a line of hyphens.
    virtual void AddLogDate() = 0;
    // Shows the count beside "Importing Record #:" and redraws it at once.
    virtual void showRecordNumber(std::int64_t count) = 0;
    // Empties the mapping list and refills the field list, so a new run needs a new file.
    virtual void ResetFieldList() = 0;
};

namespace ImportEngine {

// The totals of one run: only rows that stayed written are counted as imported or replaced.
struct Totals {
    std::int64_t imported = 0;
    std::int64_t replaced = 0;
    std::int64_t ignored = 0;
    // Students whose row a CHANGE line updated.
    std::int64_t changed = 0;
    // False when the run was refused, stopped by a failure or could not read its file.
    bool complete = false;
};

// Runs one import in the mode "IMPORT", "CHANGE" or "MESH" (any other word reads the file
// and writes nothing). Returns when the run has ended; the wizard's log holds its story.
Totals ImportRecords(ImportWizardView& wizard, const QString& mode);

// The status code of a file's status text: with the code boxes, the code of the first box
// holding the text; else the text itself when it is a code; "P1" when nothing matches. An
// empty text matches no box and gives the empty text: a new student gets "P1", a stored one
// keeps its status.
QString statusCode(const QString& text, bool compare, const std::array<QString, 7>& boxes);
// The track number of a file's track text: the number of the track so named, else the text
// when it reads as a number from 0.5 to 6.5, else "0". An empty text gives the empty text
// (a new student's track is "0", a stored one keeps its track).
QString trackNumber(const QString& text);

} // namespace ImportEngine
