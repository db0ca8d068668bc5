#include "reports/DepositFiles.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/Dates.h"
#include "common/GeneralUtils.h"
#include "common/Keyboard.h"
#include "common/MacRoman.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace DepositFiles {

namespace {
// The rows of a pending-entry list, `cell(row, column)` in the list's column order, written in
// the backup's field order; each cell is shared into its line as it is, with no row copied
// first.
template <class Cell>
std::optional<BackupFile::Result> writeRows(const QString& subfolder, const QString& prefix,
                                            const QString& kind, qsizetype count, Cell cell)
{
    const class App& app = App();
    const QString name = prefix +
                         Dates::sqlDateTime(app.TodaysDate).replace(QLatin1Char(':'), u'_') +
                         QStringLiteral(".txt");
    const QString folder = app.ExternalsLocation + subfolder;
    QList<QStringList> lines;
    lines.reserve(count);
    for (qsizetype row = 0; row < count; ++row)
        lines.append({cell(row, 2), cell(row, 0), cell(row, 1), cell(row, 4), kind, cell(row, 3),
                      cell(row, 5), cell(row, 6)});
    // A folder that is not there gives no file to make; any other failure has its code.
    if (!QFileInfo(folder).isDir())
        return std::nullopt;
    return BackupFile::write(folder, name, lines);
}
} // namespace

std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind, const SortableListbox& list)
{
    return writeRows(subfolder, prefix, kind, qsizetype(list.ListCount()),
                     [&list](qsizetype row, int column) { return list.Cell(row, column); });
}

std::optional<BackupFile::Result> writeList(const QString& subfolder, const QString& prefix,
                                            const QString& kind,
                                            const std::vector<QStringList>& rows)
{
    return writeRows(subfolder, prefix, kind, qsizetype(rows.size()),
                     [&rows](qsizetype row, int column) { return rows[size_t(row)].value(column); });
}

bool written(const std::optional<BackupFile::Result>& result)
{
    if (result && result->ok)
        return true;
    if (result)
        Prompt::message(QStringLiteral("There was an error: ") + QString::number(result->errorCode),
                        Prompt::Icon::Stop);
    return false;
}

bool backUp(const QString& subfolder, const QString& kind, const SortableListbox& list)
{
    App().RestoreDate();
    if (written(writeList(subfolder, QStringLiteral("Deposit-"), kind, list)))
        return true;
    quitUnableTo(QStringLiteral("create the backup file"));
    return false;
}

void quitUnableTo(const QString& what)
{
    Prompt::message(QStringLiteral("We were unable to ") + what +
                        QStringLiteral(". The program will now quit. Try restarting the program "
                                       "and doing the deposit report one more time. If this "
                                       "problem continues, call Ostrel."),
                    Prompt::Icon::Stop);
    App().quit(0);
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
    return Prompt::question(ask) == Prompt::Choice::Default ? EntryClick::Delete : EntryClick::Kept;
}

std::optional<std::vector<QStringList>> readDepositFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = MacRoman::decode(bytes).split(lineEnd);
    // The end of the last line leaves an empty piece behind it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> deposits;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Cut at quote-comma-quote only, so a comma inside a quoted field stays in it.
        QStringList fields = lines.at(i).split(QStringLiteral("\",\""));
        for (QString& field : fields)
            field.remove(QLatin1Char('"'));
        fields = fields.mid(0, 8);
        while (fields.size() < 8)
            fields << QString();
        deposits.push_back(fields);
    }
    return deposits;
}

} // namespace DepositFiles
