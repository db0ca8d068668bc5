/*
 * Turns deposit lists into dated backup files, reads deposit files into rows of eight fields, and
 * handles a double-click on a listed entry. backUp sets the date first, then writeList builds the
 * file name from it and hands BackupFile::write a callback that fetches one field at a time, and
 * `written` turns the outcome into yes or no. A failure there ends in quitUnableTo. Reading takes
 * a separate path through readDepositFile, which shows nothing itself and leaves the message to
 * its caller.
 */
#include "reports/DepositFiles.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/Keyboard.h"
#include "common/MacRoman.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>

namespace DepositFiles {

namespace {
// The backup's name for this moment, and whether its folder is there: a folder that is not
// there gives no file to make.
std::optional<QString> backupName(const QString& subfolder, const QString& prefix)
{
    const class App& app = App();
    // The path is ExternalsLocation and the subfolder joined with nothing between them, so
    // ExternalsLocation has to end in a separator.
    if (!QFileInfo(app.ExternalsLocation + subfolder).isDir())
        return std::nullopt;
    // A colon is not allowed in a Windows file name, so a time such as 14:07:09 goes into the name
    // as 14_07_09.
    return prefix + Dates::sqlDateTime(app.TodaysDate).replace(QLatin1Char(':'), u'_') +
           QStringLiteral(".txt");
}

// The backup's field order: the columns of a pending-entry list, -1 for the kind.
constexpr int kBackupColumns[BackupFile::kFields] = {2, 0, 1, 4, -1, 3, 5, 6};
} // namespace

std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind, const SortableListbox& list)
{
    const std::optional<QString> name = backupName(subfolder, prefix);
    if (!name)
        return std::nullopt;
    // The list's own cells go into the file as they are, with no row or cell copied first.
    const ListModel& model = list.rows();
    // One pointer for each list column 0 to 6 that kBackupColumns can name. They point into the
    // model, so the list must not change until the write returns.
    std::array<const ListModel::Cells*, 7> columns;
    for (int c = 0; c < int(columns.size()); ++c)
        columns[size_t(c)] = &model.column(c);
    return BackupFile::write(
        App().ExternalsLocation + subfolder, *name, qsizetype(list.ListCount()),
        [&](qsizetype row, int field) -> QStringView {
            // Field 0 takes column 2, field 4 finds -1 and gets the kind, field 7 takes column 6.
            // The callback returns views, so what they point at must outlive the call, as `kind`
            // and the cells do.
            const int c = kBackupColumns[field];
            if (c < 0)
                return kind;
            const ListModel::Cells& cells = *columns[size_t(c)];
            // A column may hold fewer cells than the list has rows; the missing cell is written
            // empty instead of being read past the end.
            return size_t(row) < cells.size() ? QStringView(cells[size_t(row)]) : QStringView();
        });
}

std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind,
                                            const std::vector<QStringList>& rows)
{
    const std::optional<QString> name = backupName(subfolder, prefix);
    if (!name)
        return std::nullopt;
    return BackupFile::write(App().ExternalsLocation + subfolder, *name, qsizetype(rows.size()),
                             [&](qsizetype row, int field) -> QStringView {
                                 const int c = kBackupColumns[field];
                                 if (c < 0)
                                     return kind;
                                 const QStringList& cells = rows[size_t(row)];
                                 // A short row gives empty fields: with five cells, columns 5 and
                                 // 6 come out empty.
                                 return c < cells.size() ? QStringView(cells.at(c)) : QStringView();
                             });
}

bool written(const std::optional<BackupFile::Result>& result)
{
    if (result && result->ok)
        return true;
    // No result means the folder was not there. That gives false without a message here, so the
    // caller has to tell the user.
    if (result)
        Prompt::message(QStringLiteral("There was an error: ") + QString::number(result->errorCode),
                        Prompt::Icon::Stop);
    return false;
}

bool backUp(const QString& subfolder, const QString& kind, const SortableListbox& list)
{
    // This must come before writeList, because backupName takes the moment in the file name from
    // App.TodaysDate.
    App().RestoreDate();
    if (written(writeList(subfolder, QStringLiteral("Deposit-"), kind, list)))
        return true;
    quitUnableTo(QStringLiteral("create the backup file"));
    // The false still matters after the request to quit: a caller that went on regardless could
    // post without a backup.
    return false;
}

void quitUnableTo(const QString& what)
{
    Prompt::message(QStringLiteral("We were unable to ") + what +
                        QStringLiteral(". The program will now quit. Try restarting the program "
                                       "and doing the deposit report one more time. If this "
                                       "problem continues, call Ostrel."),
                    Prompt::Icon::Stop);
    App().quit(1);
}

EntryClick doubleClickEntry(SortableListbox& list, int row, const QString& referenceCaption)
{
    if (row < 0) {
        Prompt::beep();
        return EntryClick::Kept;
    }
    list.setListIndex(row);
    const auto cell = [&](int column) { return list.Cell(row, column); };
    const QString cr = GeneralUtils::CR();
    if (!Keyboard::ShiftDown()) {
        if (cell(6).isEmpty())
            Prompt::beep();
        else
            Prompt::message(referenceCaption + cr + cell(6));
        return EntryClick::Shown;
    }
    Prompt::Question ask;
    ask.message = QStringLiteral("You are about to delete an entry");
    ask.explanation = QStringLiteral("Account ID = ") + cell(0) + cr +
                      QStringLiteral("Account Name = ") + cell(1) + cr +
                      QStringLiteral("Deposit = ") + cell(2) + cr;
    ask.defaultCaption = QStringLiteral("Delete Entry");
    ask.cancelCaption = QStringLiteral("-");
    // Only the default button gives Delete. The entry is still listed at this point; removing it,
    // and any pending record behind it, is left to the caller.
    return Prompt::question(ask) == Prompt::Choice::Default ? EntryClick::Delete : EntryClick::Kept;
}

std::optional<std::vector<QStringList>> readDepositFile(const QString& path, QString* refusal)
{
    const BoundedFile::Read file = BoundedFile::readGiven(path, BoundedFile::kTextBytes);
    if (file.state != BoundedFile::State::Read) {
        if (refusal)
            *refusal = file.refusal;
        return std::nullopt;
    }
    const QByteArray& bytes = file.bytes;
    // The pair \r\n stands first so that it counts as one break. With \r tried first, each such
    // line end would leave an empty line, and so an empty deposit.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = MacRoman::decode(bytes).split(lineEnd);
    // The end of the last line leaves an empty piece behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> deposits;
    // Starts at 1 to pass over the heading. An empty file or one with only a heading gives an
    // empty vector, not nullopt.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Cut at quote-comma-quote only, so a comma inside a quoted field stays in it.
        QStringList fields = lines.at(i).split(QStringLiteral("\",\""));
        for (QString& field : fields)
            field.remove(QLatin1Char('"'));
        // Longer lines are cut and shorter ones padded, because callers index the eight fields
        // without checking the size.
        fields = fields.mid(0, 8);
        while (fields.size() < 8)
            fields << QString();
        deposits.push_back(fields);
    }
    return deposits;
}

} // namespace DepositFiles
