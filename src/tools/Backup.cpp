/*
 * Keeps a list of source and destination pairs in a text file and, on demand, copies each source
 * into its destination folder. BackupNow walks the rows from the top and hands each to backupRow,
 * which checks the paths, builds the new copy under a temporary name, removes the old copy and
 * renames the new one into place. The log gathers in m_log, and showLog puts it on screen. A row
 * that fails is noted and the run goes on, but a missing source or destination ends the run. The
 * list is read from disk again whenever the window is activated.
 */
#include "tools/Backup.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSaveFile>
#include <utility>
#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Written by saveList and split on by OpenList, so a changed value would make existing list files
// unreadable as pairs.
const QString kSeparator = QStringLiteral("***###***");
const QChar kCR = QChar(13);

// Goes through Qt's file name encoding, and nameOf goes back the same way, so names with accents
// survive the round trip.
fs::path toPath(const QString& text)
{
    return fs::path(QFile::encodeName(text).toStdString());
}

QString nameOf(const fs::path& p)
{
    return QFile::decodeName(QByteArray::fromStdString(p.filename().string()));
}

// The path with links and "." or ".." resolved as far as it exists, without a trailing
// separator.
fs::path resolved(const fs::path& p)
{
    // The error code keeps a path that cannot be resolved from throwing; such a path is only
    // tidied by its text.
    std::error_code ec;
    fs::path out = fs::weakly_canonical(p, ec);
    if (ec)
        out = p.lexically_normal();
    // A path ending in a separator has an empty file name, which would leave backupRow without a
    // name for the copy: "/a/b/" becomes "/a/b". The root has no relative part and stays as it is.
    if (!out.has_filename() && out.has_relative_path())
        out = out.parent_path();
    return out;
}

// Whether `inner` is `outer` or lies inside it (both resolved).
bool within(const fs::path& inner, const fs::path& outer)
{
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

// A folder's entries in name order, letter case aside.
std::vector<fs::path> entriesOf(const fs::path& folder, bool& listed)
{
    // The whole listing is gathered before anything is done with it, so callers may delete or
    // create entries while they go through it. If reading breaks off, the entries found so far are
    // still returned and listed is false.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    listed = !ec;
    std::sort(entries.begin(), entries.end(), [](const fs::path& a, const fs::path& b) {
        return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QString entryText(const QDateTime& at, const QString& action)
{
    // The long time is hours, minutes and seconds: the locale's own long form adds the zone.
    return Dates::shortDate(at.date()) + QStringLiteral("--") + Dates::longTime(at.time()) +
           QStringLiteral(".....") + action;
}

} // namespace

// Builds the window at its full height, wires the buttons, then loads the list and folds the setup
// area away. The closing calls need every widget to exist, since setupShown and CheckAdd touch
// most of them.
Backup::Backup() : WorkDialog(QStringLiteral("Backup Files"), QSize(666, 548), Minimize)
{
    const auto button = [this](const char* caption, const QRect& at) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setGeometry(at);
        b->setAutoDefault(false);
        return b;
    };
    const auto pathArea = [this](const QRect& at) {
        auto* area = new QPlainTextEdit(this);
        area->setGeometry(at);
        area->setReadOnly(true);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return area;
    };
    BackupList = new QTreeWidget(this);
    BackupList->setGeometry(24, 14, 606, 160);
    BackupList->setColumnCount(2);
    BackupList->setHeaderLabels({QStringLiteral("Source"), QStringLiteral("Destination")});
    ColumnShares::fitContents(BackupList);
    BackupList->setRootIsDecorated(false);
    BackupList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ColumnWidths(BackupList->header(), 606, QStringLiteral("60%,40%"));
    BackupBtn = button("Backup Files", {433, 184, 197, 64});
    LogFile = new QPlainTextEdit(this);
    LogFile->setGeometry(24, 184, 397, 180);
    LogFile->setReadOnly(true);
    LogFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogFile->setFont(designFont(QStringLiteral("mono"), 10));
    BackupTxt = new QLabel(QStringLiteral("Performing Backup..."), this);
    BackupTxt->setGeometry(440, 194, 214, 20);
    BackupTxt->hide();
    WindowAccess::name({{BackupList, "Backup list"}, {LogFile, "Backup log"}});
    BevelButton1 = button("Refresh List", {432, 268, 198, 24});
    CheckBox1 = new QCheckBox(QStringLiteral("Show Setup"), this);
    CheckBox1->setGeometry(440, 318, 198, 20);
    BevelButton3 = button("Select Source File", {37, 388, 143, 38});
    Bevelbtn3 = button("Select Source Folder", {185, 388, 145, 38});
    BevelButton4 = button("Select Destination", {334, 388, 311, 38});
    source = pathArea({37, 432, 293, 66});
    Destination = pathArea({334, 432, 311, 66});
    SaveList = button("Save Backup List", {42, 506, 283, 22});
    AddFile = button("Add To List", {334, 506, 312, 22});
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(11, 518, 19, 19);

    connect(BackupList, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Deleting the item takes it out of the tree as well. The list file keeps the row until
        // the list is saved.
        if (QTreeWidgetItem* row = BackupList->currentItem(); row && row->isSelected())
            delete row;
    });
    connect(BackupBtn, &QPushButton::clicked, this, [this] {
        // The log is emptied here and not in BackupNow, so a direct call of BackupNow adds to the
        // log already there.
        m_log.clear();
        showLog();
        BackupNow();
    });
    connect(BevelButton1, &QPushButton::clicked, this, &Backup::OpenList);
    connect(CheckBox1, &QCheckBox::toggled, this, &Backup::setupShown);
    connect(BevelButton3, &QPushButton::clicked, this, [this] {
        const QString file = Prompt::openFile({});
        // A cancelled choice gives an empty text and leaves the earlier path standing.
        if (!file.isEmpty())
            source->setPlainText(QDir::toNativeSeparators(file));
        CheckAdd();
    });
    connect(Bevelbtn3, &QPushButton::clicked, this, [this] {
        const QString folder = Prompt::chooseFolder({});
        if (!folder.isEmpty())
            source->setPlainText(QDir::toNativeSeparators(folder));
        CheckAdd();
    });
    connect(BevelButton4, &QPushButton::clicked, this, [this] {
        const QString folder = Prompt::chooseFolder({});
        if (!folder.isEmpty())
            Destination->setPlainText(QDir::toNativeSeparators(folder));
        CheckAdd();
    });
    connect(AddFile, &QPushButton::clicked, this, [this] {
        // No check for empty fields is needed here, because CheckAdd shows this button only when
        // both are filled. Clearing them and checking again hides it until the next pair is
        // chosen.
        BackupList->addTopLevelItem(
            new QTreeWidgetItem({source->toPlainText(), Destination->toPlainText()}));
        source->clear();
        Destination->clear();
        CheckAdd();
    });
    connect(SaveList, &QPushButton::clicked, this, &Backup::saveList);

    OpenList();
    CheckAdd();
    setupShown(false);
    move(130, y());
}

QString Backup::listFile()
{
    return Paths::programFile(QStringLiteral("BackUpList.txt"));
}

// Reads the list when the window comes to the front, so a list file changed elsewhere shows up,
// then leaves the event to the base class.
bool Backup::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        OpenList();
    return WorkDialog::event(event);
}

void Backup::setupShown(bool shown)
{
    // The lower 163 pixels hold the setup area; 385 ends just below the log and the checkbox.
    // AddFile is not in the loop below, as its visibility also depends on the two path fields and
    // is settled by CheckAdd.
    setFixedSize(666, shown ? 548 : 385);
    // Below the window's lower edge the setup area is hidden, so that neither Tab nor a screen
    // reader finds it there.
    for (QWidget* setup : std::initializer_list<QWidget*>{
             BevelButton3, Bevelbtn3, BevelButton4, source, Destination, SaveList, PictureButton1})
        setup->setVisible(shown);
    CheckAdd();
}

void Backup::CheckAdd()
{
    AddFile->setVisible(CheckBox1->isChecked() && !source->toPlainText().isEmpty() &&
                        !Destination->toPlainText().isEmpty());
}

// Replaces the rows on screen with those of the file. When the file is missing or cannot be read,
// the rows stay as they are.
void Backup::OpenList()
{
    const BoundedFile::Read file = BoundedFile::read(listFile());
    if (file.state == BoundedFile::State::Missing)
        return;
    if (file.state != BoundedFile::State::Read) {
        // The flag is set before the message appears. Closing the message activates this window
        // again and so calls OpenList once more, which would otherwise show the same message
        // without end.
        if (!std::exchange(m_listFailureSaid, true))
            Prompt::message(file.state == BoundedFile::State::Refused
                                ? file.refusal
                                : QStringLiteral("The backup list ") +
                                      QDir::toNativeSeparators(listFile()) +
                                      QStringLiteral(" could not be read."),
                            Prompt::Icon::Caution);
        return;
    }
    // Splitting gives at least one part even for an empty file, so last() below always has
    // something to look at. "a***###***b" with its CR LF gives the pair and one empty part, which
    // is dropped.
    QStringList lines = QString::fromUtf8(file.bytes).split(QStringLiteral("\r\n"));
    // Every line ends in CR LF, so the text after the last one is no line.
    if (lines.last().isEmpty())
        lines.removeLast();
    BackupList->clear();
    for (const QString& line : std::as_const(lines)) {
        const QStringList parts = line.split(kSeparator);
        // value() gives an empty text for a part that is not there, so a line without the
        // separator becomes a row with an empty destination, and backupRow stops the run at it.
        BackupList->addTopLevelItem(new QTreeWidgetItem({parts.value(0), parts.value(1)}));
    }
}

void Backup::saveList()
{
    // An empty list is not written; the file on disk keeps its last content.
    if (BackupList->topLevelItemCount() == 0)
        return;
    QString text;
    for (int i = 0; i < BackupList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = BackupList->topLevelItem(i);
        text += row->text(0) + kSeparator + row->text(1) + QStringLiteral("\r\n");
    }
    QSaveFile file(listFile());
    const QByteArray bytes = text.toUtf8();
    // The new text goes to a temporary file that replaces the list only at commit. A failed open
    // or a short write never reaches commit, so the earlier list remains intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        Prompt::message(QStringLiteral("The backup list could not be saved as ") +
                            QDir::toNativeSeparators(listFile()) + QLatin1Char('.'),
                        Prompt::Icon::Caution);
}

// Newest first: each entry goes above the ones before it. DeleteDirectory uses placeBottom
// instead, so removals are listed below in the order they happened.
void Backup::placeTop(const Entry& entry)
{
    m_log = entryText(entry.at, entry.action) + kCR + m_log;
}

void Backup::placeBottom(const Entry& entry)
{
    m_log = m_log + kCR + entryText(entry.at, entry.action);
}

void Backup::showLog()
{
    // Works on a copy, so log() keeps its carriage returns while the text field gets the line
    // feeds it breaks on.
    LogFile->setPlainText(QString(m_log).replace(kCR, QLatin1Char('\n')));
    // Draws at once, because the run holds the event loop and an ordinary update would wait until
    // its end.
    repaint();
}

// Runs the rows one after another on the calling thread. The button is hidden meanwhile, and each
// way out after that point has to bring it back.
void Backup::BackupNow()
{
    // A copy of a damaged data file would carry its damage on: the whole check comes first.
    if (App().RDB && !App().RDB->structureSoundFor(QStringLiteral("the backup")))
        return;
    BackupBtn->hide();
    BackupTxt->show();
    QStringList failed;
    for (int row = 0; row < BackupList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = BackupList->topLevelItem(row);
        // Three outcomes: true for a replaced copy, false for a row that failed while the rest go
        // on, and nullopt when the user has already been told and the run must stop. Rows are
        // counted from 1 for the user.
        const std::optional<bool> done = backupRow(row + 1, item->text(0), item->text(1));
        showLog();
        if (!done) {
            BackupBtn->show();
            BackupTxt->hide();
            return;
        }
        if (!*done)
            failed << QString::number(row + 1);
    }
    showLog();
    BackupBtn->show();
    BackupTxt->hide();
    // Failures are collected and told once at the end: rows 2 and 5 give "Items number 2, 5 were
    // not backed up."
    if (!failed.isEmpty())
        Prompt::message((failed.size() == 1
                             ? QStringLiteral("Item number ") + failed.first() +
                                   QStringLiteral(" was not backed up.")
                             : QStringLiteral("Items number ") + failed.join(QStringLiteral(", ")) +
                                   QStringLiteral(" were not backed up.")) +
                            QStringLiteral("  The log shows why."),
                        Prompt::Icon::Caution);
}

// Handles one row in a fixed order: check the paths, copy aside, remove the old copy, rename.
// Nothing at the destination is removed before the checks have passed.
std::optional<bool> Backup::backupRow(int n, const QString& sourceText, const QString& destText)
{
    const QDateTime noted = Dates::now();
    // A refusal is logged and fails this row only, whereas missing, below, shows a message and
    // ends the whole run.
    const auto refuse = [&](const QString& why) {
        placeTop({noted, QStringLiteral("Item ") + QString::number(n) +
                             QStringLiteral(" Refused: ") + why});
        return false;
    };
    const auto missing = [&](const QString& text) {
        Prompt::message(QStringLiteral("I'm trying to back up item number ") + QString::number(n) +
                            text + kCR + kCR +
                            QStringLiteral("Nothing else will be backed up at this time."),
                        Prompt::Icon::None);
        return std::nullopt;
    };
    const fs::path sourcePath = toPath(sourceText);
    const fs::path destPath = toPath(destText);
    std::error_code ec;
    // A path that is not a full one means something else from every working folder.
    if (!sourceText.isEmpty() && !sourcePath.is_absolute())
        return refuse(QStringLiteral("its source must be a full path"));
    if (sourceText.isEmpty() || !fs::exists(sourcePath, ec))
        return missing(QStringLiteral(" and I can't find the file.  Please make sure your "
                                      "backup is set up properly and try again."));
    if (!destText.isEmpty() && !destPath.is_absolute())
        return refuse(QStringLiteral("its destination must be a full path"));
    if (destText.isEmpty() || !fs::exists(destPath, ec))
        return missing(QStringLiteral(" and the folder where you want me to save your backup "
                                      "doesn't exits.  Please make sure your backup is set up "
                                      "properly and try again."));
    if (!fs::is_directory(destPath, ec))
        return refuse(QStringLiteral("its destination is not a folder"));
    // Both paths are resolved before they are compared; otherwise a link or a ".." could hide that
    // they overlap. The copy is therefore named after what a link leads to, not after the link.
    const fs::path from = resolved(sourcePath);
    const fs::path into = resolved(destPath);
    const fs::path name = from.filename();
    // The old copy is the destination's entry of the source's name, taken as itself.
    const fs::path target = into / name;
    const fs::path home = resolved(toPath(QDir::homePath()));
    // The target is removed later, so it must not be the home folder or a folder above it. With
    // the source "/x/home" and the destination "/", the target would be "/home", which holds
    // "/home/ann".
    if (name.empty() || target == target.root_path() || within(home, target))
        return refuse(QStringLiteral("its copy would replace a root or home folder"));
    // With "/data/docs" and the destination "/data", the target is the source itself. With
    // "/b/x/x" and "/b", the target "/b/x" holds the source. Removing either would delete what is
    // being backed up.
    if (within(from, target))
        return refuse(QStringLiteral("its old copy would be the source itself or hold it"));
    if (within(into, from))
        return refuse(QStringLiteral("its destination lies inside the source"));

    // The new copy is made aside and takes the old one's place only when complete.
    const fs::path aside =
        QFile::encodeName(QStringLiteral(".") + nameOf(target) + QStringLiteral(".backup-copy"))
            .toStdString();
    // Leftovers of a run that broke off must go first: both the file copy and the folder creation
    // below fail on a name that already exists.
    fs::remove_all(into / aside, ec);
    // The copy entries are held back until the old copy has been dealt with, so that they land
    // above its removal in the log.
    std::vector<Entry> copied;
    std::set<fs::path> copying;
    const bool complete = CopyFileOrFolder(from, into, aside, copied, copying, into / aside);
    bool replaced = false;
    if (complete) {
        bool removed = true;
        // Looks at the target without following it: a link to a folder is then not taken for a
        // folder and is removed as a link. With no old copy there is nothing to remove, and the
        // rename goes ahead.
        const fs::file_status old = fs::symlink_status(target, ec);
        if (fs::is_directory(old)) {
            removed = DeleteDirectory(target);
        } else if (fs::exists(old)) {
            removed = fs::remove(target, ec);
            placeTop({noted,
                      QStringLiteral("Old File ") + nameOf(target) +
                          (removed ? QStringLiteral(" Deleted") : QStringLiteral(" Not Deleted"))});
        }
        if (removed) {
            fs::rename(into / aside, target, ec);
            replaced = !ec;
        }
    }
    // Clears away a copy that was incomplete or could not take its place, so no half-made folder
    // stays in the destination.
    if (!replaced)
        fs::remove_all(into / aside, ec);
    for (const Entry& entry : copied)
        placeTop(entry);
    if (complete && !replaced)
        placeTop({noted, QStringLiteral("Item ") + QString::number(n) +
                             QStringLiteral(" Not Replaced: the old copy stays")});
    return replaced;
}

// Calls itself for each subfolder. A failure is noted and makes the result false, but the
// remaining entries are still tried, so the log names everything that could not be copied.
bool Backup::CopyFileOrFolder(const Path& item, const Path& into, const Path& name,
                              std::vector<Entry>& entries, std::set<Path>& copying,
                              const Path& output)
{
    const QDateTime noted = Dates::now();
    std::error_code ec;
    const QString shown = nameOf(item);
    // Entries are taken as the file system resolves them: a link is followed.
    if (!fs::is_directory(item, ec)) {
        const bool copied = fs::copy_file(item, into / name, ec);
        entries.push_back(
            {noted, (copied ? QStringLiteral("New File ") : QStringLiteral("File ")) + shown +
                        (copied ? QStringLiteral(" Copied") : QStringLiteral(" Not Copied"))});
        return copied;
    }
    const Path folder = resolved(item);
    // The call also returns false when the folder already exists, so a copy is never mixed into
    // older content.
    if (!fs::create_directory(into / name, ec) || ec) {
        entries.push_back(
            {noted, QStringLiteral("Folder ") + shown + QStringLiteral(" Not Created")});
        return false;
    }
    // Holds only the folders open on the way down to here, and is emptied again on the way up. Two
    // links to the same folder are therefore both copied; only a link back to an open folder or
    // one above it is skipped.
    copying.insert(folder);
    bool listed = false;
    bool complete = true;
    for (const Path& entry : entriesOf(folder, listed)) {
        const QString entryName = nameOf(entry);
        const Path real = resolved(entry);
        // A folder that holds one being copied, or lies in the copy's output, would be
        // copied into itself without end.
        if (fs::is_directory(entry, ec) &&
            (within(real, output) ||
             std::any_of(copying.begin(), copying.end(),
                         [&](const Path& open) { return within(open, real); }))) {
            entries.push_back({noted, QStringLiteral("Folder ") + entryName +
                                          QStringLiteral(" Skipped: it leads back into the "
                                                         "copy")});
            continue;
        }
        if (fs::is_directory(entry, ec)) {
            // The call stands before "&& complete" so that it runs even after an earlier failure;
            // the other way round, the remaining subfolders would be left out.
            complete =
                CopyFileOrFolder(entry, into / name, entry.filename(), entries, copying, output) &&
                complete;
            entries.push_back(
                {noted, QStringLiteral("New File ") + entryName + QStringLiteral(" Copied")});
            continue;
        }
        const bool copied = fs::copy_file(entry, into / name / entry.filename(), ec);
        complete = copied && complete;
        entries.push_back(
            {noted, (copied ? QStringLiteral("New File ") : QStringLiteral("File ")) + entryName +
                        (copied ? QStringLiteral(" Copied") : QStringLiteral(" Not Copied"))});
    }
    copying.erase(folder);
    // Entries read before the listing broke off have been copied, but the folder still counts as
    // incomplete, so the old copy is not replaced by it.
    if (!listed) {
        entries.push_back({noted, QStringLiteral("Folder ") + shown + QStringLiteral(" Not Read")});
        return false;
    }
    return complete;
}

// Removes the top entries one by one instead of the folder in one go, so that each gets its own
// line in the log.
bool Backup::DeleteDirectory(const Path& folder)
{
    const QDateTime noted = Dates::now();
    bool listed = false;
    bool removed = true;
    std::error_code ec;
    for (const Path& entry : entriesOf(folder, listed)) {
        // remove_all takes a link as itself and never follows it.
        const bool gone = fs::remove_all(entry, ec) != static_cast<std::uintmax_t>(-1) && !ec;
        removed = gone && removed;
        placeBottom(
            {noted, QStringLiteral("Old File ") + nameOf(entry) +
                        (gone ? QStringLiteral(" Deleted") : QStringLiteral(" Not Deleted"))});
    }
    // Removes the folder itself only after a full listing whose entries have all gone. fs::remove
    // takes a folder only when it is empty.
    const bool gone = listed && removed && fs::remove(folder, ec);
    placeBottom({noted, QStringLiteral("Old Folder ") + nameOf(folder) +
                            (gone ? QStringLiteral(" Deleted") : QStringLiteral(" Not Deleted"))});
    return gone;
}
