/*
 * Fills and edits two lists that together form a mapping: a mapping row holds a header text in
 * cell 0 and a field name in cell 1, and the field list holds the names on offer. A file's first
 * record is read before the caller's reset empties the lists, so a refused file leaves the former
 * mapping alone. Names then pass between the lists while the rows keep the order of the file's
 * columns. The functions hold no state of their own: the caller owns the lists and remembers the
 * path.
 */
#include "import/ImportMapping.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "import/Import.h"
#include "import/ImportFile.h"
#include "store/KVB.h"

#include <QDir>
#include <QHeaderView>
#include <QLocale>

namespace ImportMapping {

SortableListbox* makeList(QWidget* parent, const QRect& place, int columns)
{
    auto* made = new SortableListbox(parent);
    made->setGeometry(place);
    made->setColumnCount(columns);
    made->setRootIsDecorated(false);
    made->setSelectionMode(QAbstractItemView::SingleSelection);
    made->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    made->header()->setSectionResizeMode(QHeaderView::Fixed);
    // A mapping row stands for a file column by its position, so a click on the header must not
    // sort the rows.
    made->header()->setSectionsClickable(false);
    return made;
}

void resetFields(SortableListbox* fields, SortableListbox* mapping, QStringList names)
{
    fields->DeleteAllRows();
    names << QString();
    names.sort(Qt::CaseInsensitive);
    // The empty name sorts first, so 16 names give 17 rows with the blank one on top.
    for (const QString& name : names)
        fields->AddRow({name});
    mapping->DeleteAllRows();
}

namespace {
// Why a roster whose columns a comma or a semicolon separates is not read, and how to save it
// so that it is.
QString notTabSeparated(const QString& path)
{
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" is not tab-separated text: its first line has commas or semicolons "
                          "between its columns and no tab. The import reads columns separated "
                          "by tabs. Save the roster again from the spreadsheet: in Excel with "
                          "File > Save As and the type \"Unicode Text (*.txt)\"; in LibreOffice "
                          "with File > Save As, the type \"Text CSV (.csv)\" and \"Edit filter "
                          "settings\" ticked, then the field delimiter {Tab}. Then choose that "
                          "file with Find Import File.");
}
} // namespace

QString readImportFile(SortableListbox* mapping, SortableListbox* fields,
                       const std::function<void()>& reset)
{
    Prompt::FileRequest request;
    // A spreadsheet names its text ".txt", ".tsv" or ".csv"; whatever else it is called may
    // still be tab-separated text.
    request.filter = QStringLiteral("Text Files (*.txt *.tsv *.csv);;All Files (*)");
    const QString path = Prompt::openFile(request);
    if (path.isEmpty())
        return path;
    QString refusal;
    const std::optional<QStringList> header = headerFields(path, &refusal);
    // The refusal is still empty when the choice failed while reading, after a successful open;
    // then there is only the beep.
    if (!header) {
        Prompt::beep();
        if (!refusal.isEmpty())
            Prompt::message(refusal, Prompt::Icon::Caution);
        return QString();
    }
    // A roster saved with commas or semicolons between its columns would give one column and
    // nothing to map, without a word.
    if (header->size() == 1 && (header->front().contains(QLatin1Char(',')) ||
                                header->front().contains(QLatin1Char(';')))) {
        Prompt::beep();
        Prompt::message(notTabSeparated(path), Prompt::Icon::Caution);
        return QString();
    }
    // A new file starts a new mapping: every row must stand for the same column of the file.
    reset();
    // A blank first line gives no cell and a lone heading gives one. Either way the mapping stays
    // empty, yet the path is returned.
    if (header->size() >= 2) {
        for (const QString& field : *header)
            mapping->AddRow({field, QString()});
    }
    mapping->setEnabled(true);
    fields->setEnabled(true);
    return path;
}

std::optional<QStringList> headerFields(const QString& path, QString* refusal)
{
    ImportFile file;
    if (!file.open(path)) {
        if (refusal)
            *refusal = file.refusal();
        return std::nullopt;
    }
    ImportFile::Record header = file.next();
    // Asked after next(), because a read that fails can still hand out a record.
    if (file.failed())
        return std::nullopt;
    return std::move(header.cells);
}

bool moveField(SortableListbox* mapping, SortableListbox* fields, bool advance)
{
    const qint64 target = mapping->ListIndex();
    if (target < 0)
        return false;
    const qint64 chosen = fields->ListIndex();
    const QString name = chosen >= 0 ? fields->Cell(chosen, 0) : QString();
    // Read before the cell is overwritten. With no name chosen, or the blank row, the new name is
    // empty and the row is simply unmapped.
    const QString before = mapping->Cell(target, 1);
    mapping->setCell(target, 1, name);
    // The new name leaves the field list before the old one enters it: an insert at row 0 would
    // shift the rows down, and `chosen` would then point one row above the name. The length test
    // keeps the blank row in the list.
    if (name.size() > 1)
        fields->RemoveRow(chosen);
    if (before.size() > 1)
        fields->InsertRow(0, QStringList{before});
    if (advance && target + 1 < mapping->ListCount())
        mapping->setListIndex(target + 1);
    return true;
}

bool idReady(const SortableListbox* mapping)
{
    // The search ends at the first row mapped to ID, so a second one cannot make up for a blank
    // heading there.
    for (qint64 row = 0; row < mapping->ListCount(); ++row) {
        if (mapping->Cell(row, 1).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            return !mapping->Cell(row, 0).isEmpty();
    }
    return false;
}

QString rule()
{
    return QStringLiteral("-------------------------");
}

void addLog(TextLog* log, const QString& text)
{
    log->append(text + QChar(13));
}

QStringList datedHeading()
{
    // One reading of the clock serves both lines, so a heading made at midnight cannot pair the
    // old date with the new time.
    const QDateTime moment = Dates::now();
    const QLocale locale;
    return {locale.toString(moment.date(), QLocale::LongFormat),
            locale.toString(moment.time(), QLocale::LongFormat), rule()};
}

void addLogDate(TextLog* log)
{
    for (const QString& line : datedHeading())
        addLog(log, line);
}

BevelButton* button(QWidget* parent, const char* caption, const QRect& place, bool enabled)
{
    auto* made = new BevelButton(QString::fromLatin1(caption), parent);
    made->setGeometry(place);
    // A default only: a caller that wants the button in the tab order sets another policy
    // afterwards, as the Import Wizard does for Remove.
    made->setFocusPolicy(Qt::NoFocus);
    made->setEnabled(enabled);
    return made;
}

void addPictures()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Select Picture Folder");
    request.folder = Paths::documentsFolder();
    const QString folder = Prompt::chooseFolder(request);
    if (folder.isEmpty())
        return;
    App().RDB->ImportPictures(QDir(folder).absolutePath() + QLatin1Char('/'), &Import::Log);
}

} // namespace ImportMapping
