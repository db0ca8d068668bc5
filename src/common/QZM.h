#pragma once

// Small shared utilities: number, date and text helpers, the window-position file, the
// manual's page addresses, tab-separated list exports, window centring and folder deletion.

#include "common/GeneralUtils.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class ListControl;
class QWidget;

namespace Prompt {
struct Question;
}

namespace QZM {

// Per category and column counts of a reprinted meal report; all zero at start.
extern std::array<std::array<qint64, 8>, 12> accucount;
// The class or track chosen in the List Wizard, read by the register when it commits a sale.
extern QString Track;

// Reads "Wnds.qzm" into App's twenty saved window positions, when the file is there.
void ReadWindows();
// The same from the file's bytes: one position a line, in App's order.
void ReadWindows(const QByteArray& bytes);
// Where a saved window position (the left and top texts of "Wnds.qzm") puts a window of this
// size: nullopt when no top is saved, when a number is beyond any screen coordinate, or when
// the window's top edge would lie on no screen (where no one could reach it).
std::optional<QPoint> SavedPosition(const QString& left, const QString& top, const QSize& size);
// Moves the window to its saved position; where there is none, it stays where it is, as a new
// window is placed.
void MoveToSaved(QWidget* window, const QString& left, const QString& top);
// The text itself when it has at least one character, else "0".
QString isLen(const QString& text);
// "0" before a number below 10 ("09", "0-3"); the decimal text otherwise.
QString pad(qint64 number);
qint64 Inc(qint64 number);
// The separator between folder names in a path.
QString Divider();
// Waits the given ticks (sixtieths of a second); user input waits with it.
void Pause(qint64 ticks);
// Replaces how Pause waits (a test counts the ticks instead of waiting them); empty
// restores the real wait.
void setPauseWait(std::function<void(qint64 ticks)> wait);
// Loads the teacher and grade lists into App.
void ReadTeachers();
// Has the store load the letter message into App.msgtext.
void ReadMessage();
// The first day of history that the web-service upload carries, between single quotes.
QString Range();
// The address of the manual page that explains the window with this title.
QString ManualUrl(const QString& title);
// What a help button does: opens that page in the default browser or, while the manual's
// address is not set, says so and names the setting.
void OpenManual(const QString& title);
// The names of the items of a pending entry's à la carte text ("2:::a:*:Chips:*:0.75:::..."),
// as many as its count says, one line each: five blanks, the name and a carriage return. An
// item the text does not hold gives a line of blanks alone; a count beyond the text's fields
// stops there.
QString AlaCarteItemLines(const QString& items);
// Shows "Ala Carte Items:" and those lines, when the entry's count says it has items.
void ShowAlaCarteItems(const QString& items);
// The question that offers to delete a pending entry of a list: its ID, name and amount and,
// for a sale (an amount above 0), its items.
Prompt::Question DeleteEntryQuestion(const QString& id, const QString& name, const QString& amount,
                                     const QString& items);
// Saves the list as tab-separated text with its headings ("Meal Stats " and the date);
// false only when the file could not be written.
bool WriteTabTextFile(ListControl& list);
// Deletes a folder inside the externals folder with everything in it: 0 when all is gone,
// otherwise the first error code. Any folder outside the externals folder is refused.
qint64 DeleteEntireFolder(const QString& folder, bool continueAfterErrors);

} // namespace QZM

namespace Code {

// Centres the window on the main screen's available area where it fits.
void CenterStage(QWidget* window);
// The same on an available area of the given size.
void CenterStage(QWidget* window, const QSize& area);
// The money text of the text's number.
QString Dollars(const QString& text);
// A year-month-day text with month and day padded to two digits.
QString padDate(const QString& text);
// Saves the list as tab-separated text named after the list and the date.
void ListExport(ListControl& list);
// What a backup adds to the copy's own messages: the launcher's and the delete prompt's way
// says that no file was made when the chosen name was refused; the bulk changes' way passes
// that quietly and says when the copy was not made; the quiet way says only that no file was
// made, and leaves the progress window as the copy left it. A cancelled chooser says nothing.
enum class BackupNotes { NoFileSaid, FailureSaid, Quiet };
// Asks where a backup copy goes, offering a name of today's date in the Documents folder
// (where the start looks for the latest backup of a damaged data file); empty when cancelled.
QString ChooseBackupFile();
// Makes a full backup copy of the data in a file the user names; true when it was made.
bool CreateBackup(BackupNotes notes = BackupNotes::NoFileSaid);
// The backup offered before an import changes accounts in bulk: "Make Backup" (the default),
// "Go to Import" (the alternate) and Cancel.
Prompt::Question ImportBackupQuestion();

} // namespace Code
