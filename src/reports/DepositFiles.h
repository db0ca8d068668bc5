#pragma once

// What the deposit window and the deposit report share: the backup of a deposit list (the
// window's when it closes, the report's when a run starts), the deposit file that the report
// imports, and a double-click on a listed entry.

#include "common/BackupFile.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class PageGraphics;
class SortableListbox;

namespace DepositFiles {

// Writes the list's rows to a new "Deposit-<now>.txt" in the subfolder ("LWBackup",
// "RptBackup") of the externals folder, with `kind` in every line's kind field, and sets
// App.TodaysDate to the moment it names. When the file cannot be made or written the user is
// told and the program quits: false then, and nothing may be posted.
bool backUp(const QString& subfolder, const QString& kind, const SortableListbox& list);

// Writes the rows of a pending-entry list (columns 2, 0, 1, 4, the kind, 3, 5, 6) to a new
// file `prefix` + "<App.TodaysDate>.txt" in the subfolder of the externals folder. nullopt
// when the subfolder is not there; otherwise the file's result.
std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind, const SortableListbox& list);
// The same from the list's rows read already, each row's cells in the list's column order.
std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind,
                                            const std::vector<QStringList>& rows);

// Whether a list's backup file was written; for a file made but not written the user is
// told its error code ("There was an error: ").
bool written(const std::optional<BackupFile::Result>& result);

// The deposits of a deposit file: a heading line, then one deposit a line in up to eight
// double-quoted fields separated by commas, read as Mac OS Roman. Each element holds the
// eight fields (a missing one is empty, quotes removed). nullopt when the file cannot be read.
std::optional<std::vector<QStringList>> readDepositFile(const QString& path,
                                                        QString* refusal = nullptr);

// Tells the user that something a run needs could not be made ("We were unable to " and
// `what`) and that the program quits, and quits it.
void quitUnableTo(const QString& what);

// A double-click on a listed deposit: without Shift its reference is shown after
// `referenceCaption` (a beep when it has none); with Shift the user confirms its deletion.
enum class EntryClick { Shown, Delete, Kept };
EntryClick doubleClickEntry(SortableListbox& list, int row, const QString& referenceCaption);

// The summary page of a deposit report, as the run prints it and its reprint prints it again:
// the title (with the trial banner and notes when `trial`), the school, the run's moment and
// entry count, and the sums of Free ... Ala Carte beside the deposit total, as money text.
struct SummaryPage {
    QString title;
    bool trial = false;
    QString moment;
    QString entries;
    std::array<QString, 11> sums;
    QString total;
};
void drawSummaryPage(PageGraphics& g, const SummaryPage& page);

} // namespace DepositFiles

namespace QZM {

// Prints a last deposit report file again, as it was printed: its summary page, then its entry
// listing headed with the moment it was printed (a file saved before that was kept: the run's).
// Lines 1 to 4 and the records go into App (Which, the date texts, Work rows 1 on) and
// App.ReportName becomes the report's title ("DEPOSIT REPORT" where the file does not name
// one), whether or not the print dialog is accepted. A file that cannot be opened beeps and
// changes nothing. True when printed.
bool PrintLastDeposit(const QString& file);

} // namespace QZM
