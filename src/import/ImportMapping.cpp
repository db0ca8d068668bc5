#include "import/ImportMapping.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "common/TextInputStream.h"
#include "import/Import.h"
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
    made->header()->setSectionsClickable(false);
    return made;
}

void resetFields(SortableListbox* fields, SortableListbox* mapping, QStringList names)
{
    fields->DeleteAllRows();
    names << QString();
    names.sort(Qt::CaseInsensitive);
    for (const QString& name : names)
        fields->AddRow({name});
    mapping->DeleteAllRows();
}

QString chooseFile()
{
    Prompt::FileRequest request;
    request.filter = QStringLiteral("Text Files (*.txt *.rtf *.doc)");
    return Prompt::openFile(request);
}

std::optional<QStringList> headerFields(const QString& path)
{
    TextInputStream file;
    if (!file.open(path))
        return std::nullopt;
    const QString header = file.readLine();
    if (file.failed())
        return std::nullopt;
    return header.split(QLatin1Char('\t'));
}

void addHeaderRows(SortableListbox* mapping, const QStringList& fields)
{
    if (fields.size() < 2)
        return;
    for (const QString& field : fields)
        mapping->AddRow({field, QString()});
}

bool moveField(SortableListbox* mapping, SortableListbox* fields, bool advance)
{
    const qint64 target = mapping->ListIndex();
    if (target < 0)
        return false;
    const qint64 chosen = fields->ListIndex();
    const QString name = chosen >= 0 ? fields->Cell(chosen, 0) : QString();
    const QString before = mapping->Cell(target, 1);
    mapping->setCell(target, 1, name);
    if (name.size() > 1)
        delete fields->takeTopLevelItem(int(chosen));
    if (before.size() > 1)
        fields->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{before}));
    if (advance && target + 1 < mapping->ListCount())
        mapping->setListIndex(target + 1);
    return true;
}

bool idReady(const SortableListbox* mapping)
{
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

QStringList datedHeading()
{
    const QDateTime moment = Dates::now();
    const QLocale locale;
    return {locale.toString(moment.date(), QLocale::LongFormat),
            locale.toString(moment.time(), QLocale::LongFormat), rule()};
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
