// Saving what a list shows as tab-separated text for a spreadsheet: UTF-8 without a
// byte-order mark, every line ended by CR LF, cells written as the list holds them, but
// formula-like text kept as text (SpreadsheetText).

#include "common/FileTypes.h"
#include "common/ListControl.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SavedText.h"
#include "common/Dates.h"
#include "common/SpreadsheetText.h"

#include <QFile>

namespace {
QByteArray line(const QStringList& cells)
{
    QString text;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\t');
        text += SpreadsheetText::cell(cells.at(i));
    }
    return text.toUtf8() + "\r\n";
}

QStringList headings(const ListControl& list)
{
    QStringList cells;
    for (int c = 0; c < list.columnCount(); ++c)
        cells << list.heading(c);
    return cells;
}

QStringList rowCells(const ListControl& list, int row)
{
    QStringList cells;
    for (int c = 0; c < list.columnCount(); ++c)
        cells << list.cell(row, c);
    return cells;
}

QString askWhere(const QString& suggested)
{
    Prompt::FileRequest request;
    request.suggestedName = suggested;
    request.folder = Paths::documentsFolder();
    request.filter = FileTypes::filter(FileTypes::FileTypes());
    return Prompt::saveFile(request);
}

// Writes the lines; false when the file could not be created or written to the end.
bool writeList(const QString& path, const ListControl& list, bool withHeadings)
{
    // The lists name students, and their balances and meals.
    QFile file(path);
    if (!SavedText::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (withHeadings && file.write(line(headings(list))) < 0)
        return false;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (file.write(line(rowCells(list, row))) < 0)
            return false;
    }
    return file.flush();
}
} // namespace

namespace Code {

void ListExport(ListControl& list)
{
    if (list.rowCount() == 0) {
        Prompt::beep();
        return;
    }
    const QString path = askWhere(list.name() + QLatin1Char('_') + Dates::sqlDate(Dates::today()) +
                                  QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    if (writeList(path, list, list.headingsVisible()))
        Prompt::message(QStringLiteral("Your file was exported."));
    else
        Prompt::message(QStringLiteral("File was not expoted. Something went wrong."),
                        Prompt::Icon::Caution);
}

} // namespace Code

namespace QZM {

bool WriteTabTextFile(ListControl& list)
{
    const QString path = askWhere(QStringLiteral("Meal Stats ") + Dates::sqlDate(Dates::today()) +
                                  QStringLiteral(".txt"));
    if (path.isEmpty())
        return true;
    if (!writeList(path, list, true))
        return false;
    Prompt::message(QStringLiteral("File Saved!"));
    return true;
}

} // namespace QZM
