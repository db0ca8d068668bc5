/*
 * Brings a single-user data file from an earlier year up to the 2011 name and layout, one year at
 * a time. The window scans the program folder on opening and sets the caption of its button; that
 * caption later selects the chain of yearly steps to run. Steps that change tables do so in a
 * transaction on the shared connection RBData and rename the file only after the commit, so the
 * file name records how far the update got. OpenFlag and DataFile carry the open file from one
 * step to the next, and closing the window ends the program.
 */
#include "app/DataUpdater.h"

#include "app/App.h"
#include "common/Paths.h"
#include "common/Pictures.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/DataFileCheck.h"
#include "store/KVB.h"
#include "store/Schema.h"
#include "store/StoreTransaction.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {
const QChar kCR(13);

// Takes a bare file name; data files, their copies and their renamed successors all live in the
// program folder.
QString folderFile(const QString& name)
{
    return QDir(Paths::programFolder()).filePath(name);
}
} // namespace

// Unlike a window that shows itself, this one is only created here; the constructor has already
// scanned the folder, or asked the program to quit, by the time it returns.
DataUpdater* DataUpdater::instance()
{
    static QPointer<DataUpdater> window;
    if (!window)
        window = new DataUpdater;
    return window;
}

DataUpdater::DataUpdater()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Data Updater"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    resize(600, 400);
    setMinimumSize(64, 64);

    UpdateBtn = new QPushButton(QStringLiteral("Update"), this);
    UpdateBtn->setGeometry(410, 268, 180, 22);
    Log = new QPlainTextEdit(this);
    Log->setGeometry(20, 14, 382, 366);
    Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QuitBtn = new QPushButton(QStringLiteral("Quit"), this);
    QuitBtn->setGeometry(440, 358, 150, 22);
    PictureButton1 = new QToolButton(this);
    PictureButton1->setGeometry(409, 360, 19, 19);
    PictureButton1->setAutoRaise(true);
    // Tab focus only, so a mouse click on a button does not take the keyboard focus from the log.
    for (QPushButton* button : {UpdateBtn, QuitBtn})
        button->setFocusPolicy(Qt::TabFocus);
    setTabOrder(UpdateBtn, Log);
    setTabOrder(Log, QuitBtn);
    setTabOrder(QuitBtn, PictureButton1);

    connect(UpdateBtn, &QPushButton::clicked, this, &DataUpdater::UpdateBtn_Action);
    connect(QuitBtn, &QPushButton::clicked, this, &DataUpdater::QuitBtn_Action);
    connect(PictureButton1, &QToolButton::clicked, this, &DataUpdater::PictureButton1_Action);
    PictureButton1_Open();
    // Has to come after the widgets exist, because the scan writes to the log and shows, hides or
    // renames the buttons.
    Event_Open();
}

// m_log holds the raw text and the widget a display form of it. New entries are built from m_log,
// so the conversion is not applied twice and anything typed into the box is dropped at the next
// entry.
void DataUpdater::setLog(const QString& text)
{
    m_log = text;
    Log->setPlainText(Prompt::displayText(m_log));
}

void DataUpdater::append(const QString& entry)
{
    setLog(m_log + kCR + kCR + entry);
}

// On a networked installation the scan is skipped: these steps work on a local file, so the window
// explains and asks to quit with code 1.
void DataUpdater::Event_Open()
{
    if (App().postgres) {
        Prompt::message(
            QStringLiteral("It appears that you are using a networked version of the program "
                           "and you data file may not match your program. Contact Ostrel "
                           "directly for help updating your datafile from a previous year."),
            Prompt::Icon::Stop);
        App().quit(1);
        return;
    }
    ScanForFiles();
    move(100, y());
}

// The table runs from newest to oldest and the first file found decides. With both QZD2011.kvb and
// QZD2008.kvb present, the 2011 entry wins and the button is hidden, which fits rename(), since it
// refuses a target that exists. When no file is found the log stays empty and the button keeps its
// plain "Update" caption.
void DataUpdater::ScanForFiles()
{
    const QString prefix = QStringLiteral("I have scanned for files to update and  ");
    const QString advice = QString(kCR) + kCR +
                           QStringLiteral("Only preform this update procedure if you have made a "
                                          "backup.");
    struct Found {
        const char* name;
        const char* message;
        const char* caption; // nullptr: the update button is hidden
    };
    static const Found scan[] = {
        {"QZD2011.kvb",
         "found that a QZD2011.kvb file already exists. Quit the program and check the "
         "Platewell folder to see if this is true.",
         nullptr},
        {"QZD2010.kvb",
         "found that a QZD2010.kvb file already exists. You can choose to update this file to "
         "work with Platewell 2013.",
         "Update 2010 to 2011"},
        {"QZD2009.kvb",
         "found that a QZD2009.kvb file exists. You can choose to update this file to work "
         "with Platewell 2013.",
         "Update 2009 to 2011"},
        {"QZD2008.kvb",
         "found that a QZD2008.kvb file exists. You can choose to update this file to work "
         "with Platewell 2013.",
         "Update 2008 to 20011"},
        {"QZD2007.kvb",
         "found that a QZD2007.kvb file exists. You can choose to update this file to work "
         "with Platewell 2013.",
         "Update 2007 to 20011"},
    };
    for (const Found& found : scan) {
        if (!QFileInfo::exists(folderFile(QLatin1String(found.name))))
            continue;
        if (!found.caption) {
            setLog(prefix + QLatin1String(found.message));
            UpdateBtn->hide();
        } else {
            setLog(prefix + QLatin1String(found.message) + advice);
            UpdateBtn->show();
            // The caption is also data: UpdateBtn_Action reads its first 11 characters to choose
            // the steps, so the two sets of texts must change together.
            UpdateBtn->setText(QLatin1String(found.caption));
        }
        QuitBtn->show();
        return;
    }
}

void DataUpdater::UpdateBtn_Action()
{
    // Makes the first step of the chain open its file itself; later steps find the flag set again
    // by OpenData().
    OpenFlag = false;
    struct Step {
        bool (DataUpdater::*run)();
        const char* done;
    };
    const Step s2007{&DataUpdater::Update2007, "2007 was updated to 2008!!"};
    const Step s2008{&DataUpdater::UPdate2008, "2008 was updated to 2009!!"};
    const Step s2009{&DataUpdater::Update2009, "2009 was updated to 2010!!"};
    const Step s2010{&DataUpdater::Update2010, "2010 was updated to 2011!!"};
    // Only the starting year counts: "Update 2008 to 20011" becomes "Update 2008", whatever
    // follows it.
    const QString start = UpdateBtn->text().left(11);
    std::vector<Step> chain;
    QString source;
    if (start == QLatin1String("Update 2007")) {
        // A chain starts at the file's own year and runs through every later step, so a 2007 file
        // passes through all four.
        chain = {s2007, s2008, s2009, s2010};
        source = QStringLiteral("QZD2007.kvb");
    } else if (start == QLatin1String("Update 2008")) {
        chain = {s2008, s2009, s2010};
        source = QStringLiteral("QZD2008.kvb");
    } else if (start == QLatin1String("Update 2009")) {
        // No source is set here or for 2010, because those steps only rename the file and leave
        // its tables alone; an empty source skips the copy.
        chain = {s2009, s2010};
    } else if (start == QLatin1String("Update 2010")) {
        chain = {s2010};
    }
    // Reached with the plain "Update" caption, when the scan found no file to offer.
    if (chain.empty()) {
        append(QStringLiteral("Nothing was updated!!"));
        return;
    }

    // Nothing shows the button again in this window, so a chain can be started once, even if it
    // then fails.
    UpdateBtn->hide();
    // The steps change the file in place, so a copy is kept before the first change.
    if (!source.isEmpty() && !keepCopy(source))
        return;
    // Stops at the first step that returns false. Earlier steps stay done, since each has already
    // committed and renamed the file.
    for (const Step& step : chain) {
        if (!(this->*step.run)()) {
            append(QStringLiteral("The update stopped here. The step that failed was undone; "
                                  "nothing after it was run. Restore the copy of your data file "
                                  "or call Ostrel before trying again."));
            return;
        }
        append(QLatin1String(step.done));
    }
    FinishUpdate();
}

// Runs before the data file is opened here, so the copy shows it as it was before the first step.
// QZD2008.kvb becomes QZD2008-before-update-, then the local date and time to the second, then
// .kvb. QFile::copy refuses to overwrite, and the scan does not match such a name, so a copy is
// not offered for updating.
bool DataUpdater::keepCopy(const QString& fileName)
{
    const QString copyName =
        QFileInfo(fileName).completeBaseName() + QStringLiteral("-before-update-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".kvb");
    if (!QFile::copy(folderFile(fileName), folderFile(copyName))) {
        append(QStringLiteral("A copy of ") + fileName +
               QStringLiteral(" could not be made, so nothing was updated. Check that the "
                              "Platewell folder can be written and has room."));
        return false;
    }
    append(QStringLiteral("A copy of ") + fileName + QStringLiteral(" was saved as ") + copyName +
           QStringLiteral(" before anything was changed."));
    return true;
}

void DataUpdater::QuitBtn_Action()
{
    // Goes through closeEvent(), so this button and the title bar's close button end the program
    // the same way.
    close();
}

void DataUpdater::PictureButton1_Open()
{
    PictureButton1->setIcon(QIcon(QMark()));
}

void DataUpdater::PictureButton1_Action()
{
    QZM::OpenManual(windowTitle());
}

void DataUpdater::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

// Closes the data file before the quit request, and only if a step opened it.
void DataUpdater::Event_Close()
{
    if (OpenFlag && RBData)
        RBData->close();
    App().quit(0);
}

// Callers make sure OpenFlag is false beforehand; it turns true only on success. On failure the
// user gets the error code, with an explanation when one is known, and the program is asked to
// quit. Control still returns to the caller, which is why openYear() checks the flag again.
void DataUpdater::OpenData()
{
    App().dataFile = DataFile;
    RBData = std::make_unique<SqliteConnection>();
    if (RBData->open(folderFile(DataFile))) {
        OpenFlag = true;
        return;
    }
    const QString meaning =
        DataFileCheck::meaningOfCode(int(RBData->errorCode()), folderFile(DataFile));
    Prompt::message(QStringLiteral("Can't open Database. Error: ") +
                        QString::number(RBData->errorCode()) +
                        (meaning.isEmpty() ? QString() : QString(kCR) + kCR + meaning),
                    Prompt::Icon::Stop);
    Prompt::beep();
    App().quit(1);
}

// Executes one statement and logs either the given success text or the store's error. It neither
// begins nor undoes a transaction; the false result has to travel up to inTransaction().
bool DataUpdater::run(const QString& sql, const QString& done)
{
    if (!RBData->execute(sql)) {
        append(RBData->errorMessage());
        return false;
    }
    append(done);
    return true;
}

// Compares without regard to case, as SQLite does for column names. A list that cannot be read
// counts as "not present", so the ALTER TABLE that follows is what reports the problem.
bool DataUpdater::columnPresent(const QString& table, const QString& column)
{
    const auto columns = RBData->columnList(table);
    if (!columns)
        return false;
    for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
        if (columns->text(0).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool DataUpdater::tablePresent(const QString& table)
{
    const auto tables = RBData->tableList();
    if (!tables)
        return false;
    for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
        if (tables->text(0).compare(table, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Takes the year's changes as a member pointer. When they return false the function leaves without
// commit(). Renaming must stay outside, because rename() closes the connection that the
// transaction runs on.
bool DataUpdater::inTransaction(bool (DataUpdater::*changes)())
{
    // A step's changes land together or not at all.
    StoreTransaction step(RBData.get(), QStringLiteral("YearlyStep"));
    if (!step.begun()) {
        append(RBData->errorMessage());
        return false;
    }
    if (!(this->*changes)())
        return false;
    if (!step.commit()) {
        append(RBData->errorMessage());
        return false;
    }
    return true;
}

// Opens the named file only for the first step of a chain. After Update2007 the file has already
// been reopened as QZD2008.kvb by rename(), so UPdate2008 finds OpenFlag set and its file name
// goes unused.
bool DataUpdater::openYear(const QString& fileName)
{
    if (!OpenFlag) {
        DataFile = fileName;
        OpenData();
    }
    return OpenFlag && RBData && RBData->isOpen();
}

// A column that is already there counts as success, so a file that was partly updated earlier can
// go through the step again.
bool DataUpdater::addColumn(const QString& table, const QString& column, const QString& type,
                            const QString& done)
{
    if (columnPresent(table, column)) {
        append(column + QStringLiteral(" was already in the ") + table + QStringLiteral(" table"));
        return true;
    }
    // Table, column and type cannot be bound as parameters, so they are put into the text; callers
    // pass fixed names only.
    return run(QStringLiteral("ALTER TABLE %1 add %2 %3").arg(table, column, type), done);
}

bool DataUpdater::migrate2007()
{
    if (!addColumn(QStringLiteral("Families"), QStringLiteral("FamilyPIN"), QStringLiteral("Text"),
                   QStringLiteral("FamilyPin Updated in family file")))
        return false;
    if (!addColumn(QStringLiteral("Students"), QStringLiteral("Pin"), QStringLiteral("Text"),
                   QStringLiteral("Pin Updated in student file")))
        return false;
    if (tablePresent(QStringLiteral("ParentCheck"))) {
        append(QStringLiteral("ParentCheck was already in the file"));
        return true;
    }
    return run(Schema::createParentCheck(), QStringLiteral("Added Parent Checker Log Table"));
}

// Changes first, name second: if the changes fail, the file keeps its 2007 name and the next scan
// offers the same step again.
bool DataUpdater::Update2007()
{
    if (!openYear(QStringLiteral("QZD2007.kvb")) || !inTransaction(&DataUpdater::migrate2007))
        return false;
    return ChangeName2008();
}

// Gives Pictures the fixed columns PictureID and Image, carrying existing photos over. It depends
// on the surrounding transaction, since a failure halfway leaves the old table renamed until that
// is undone. Without an old table it just creates an empty one.
bool DataUpdater::rebuildPictures()
{
    // The old table is kept aside until every photo is in the new one.
    const bool hadPictures = tablePresent(QStringLiteral("Pictures"));
    QString idColumn = QStringLiteral("PictureID");
    QString imageColumn = QStringLiteral("Image");
    if (hadPictures) {
        const auto columns = RBData->columnList(QStringLiteral("Pictures"));
        QStringList names;
        for (columns->moveFirst(); columns && !columns->eof(); columns->moveNext())
            names << columns->text(0);
        const auto has = [&](const QString& n) { return names.contains(n, Qt::CaseInsensitive); };
        // If either expected name is missing, the first two columns are taken by position as id
        // and photo. A table with columns (Num, Photo) would be copied as Num to PictureID and
        // Photo to Image.
        if (!has(idColumn) || !has(imageColumn)) {
            if (names.size() < 2) {
                append(QStringLiteral("The old Pictures table has no photo column."));
                return false;
            }
            idColumn = names.at(0);
            imageColumn = names.at(1);
        }
        // Frees the name Pictures for the new table while the rows stay readable under the other
        // name.
        if (!RBData->execute(QStringLiteral("ALTER TABLE Pictures RENAME TO Pictures_2008"))) {
            append(RBData->errorMessage());
            return false;
        }
    }
    if (!RBData->execute(QStringLiteral("Create Table Pictures(PictureID Varchar, Image Blob)"))) {
        append(RBData->errorMessage());
        return false;
    }
    if (hadPictures) {
        // The cast stores numeric ids as text, in line with the new Varchar column. The column
        // names come from the file, so they are quoted in case they hold a space or a keyword.
        const QString copy =
            QStringLiteral("INSERT INTO Pictures (PictureID, Image) SELECT CAST(\"%1\" AS "
                           "TEXT), \"%2\" FROM Pictures_2008")
                .arg(idColumn, imageColumn);
        // The old table is dropped only if the copy succeeded.
        if (!RBData->execute(copy) ||
            !RBData->execute(QStringLiteral("DROP TABLE Pictures_2008"))) {
            append(RBData->errorMessage());
            return false;
        }
    }
    append(QStringLiteral("Reconfigured Picture Table"));
    return true;
}

// The && chain stops at the first failure, and the false result keeps the whole year from being
// committed.
bool DataUpdater::migrate2008()
{
    return addColumn(QStringLiteral("Summaries"), QStringLiteral("R2"), QStringLiteral("Varchar"),
                     QStringLiteral("R2 updated in summaries file")) &&
           rebuildPictures() && UpdateMealPrices();
}

bool DataUpdater::UPdate2008()
{
    if (!openYear(QStringLiteral("QZD2008.kvb")) || !inTransaction(&DataUpdater::migrate2008))
        return false;
    return ChangeName2009();
}

// There is nothing to change in the tables, so the file need not be open. If an earlier step left
// it open, rename() closes and reopens it.
bool DataUpdater::Update2009()
{
    return ChangeName2010();
}

bool DataUpdater::Update2010()
{
    return ChangeName2011();
}

// Moves a data file to the next year's name together with its journal and log. A source that does
// not exist counts as done; a target that exists is refused and logged.
bool DataUpdater::rename(const QString& from, const QString& to)
{
    const QString source = folderFile(from);
    if (!QFileInfo::exists(source))
        return true;
    // Close the file around the rename so its journal always sits beside its real name.
    const bool wasOpen = OpenFlag && RBData && RBData->isOpen() && DataFile == from;
    if (wasOpen)
        RBData->close();
    // Whatever lies under the new name's journal and log belongs to no file now, and would
    // be played onto this one; its own journal, if a run left one, goes with it.
    const QString target = folderFile(to);
    // The order matters: the check for an existing target comes before removeCompanions(), which
    // would otherwise delete the journal of a data file still in use under that name.
    const bool renamed = !QFileInfo::exists(target) && DataFileCheck::removeCompanions(target) &&
                         QFile::rename(source, target);
    if (renamed) {
        const QStringList own = DataFileCheck::companions(source);
        const QStringList moved = DataFileCheck::companions(target);
        // Both lists are matched by position, so entry i of the old name becomes entry i of the
        // new one.
        for (qsizetype i = 0; i < own.size(); ++i) {
            if (QFileInfo::exists(own.at(i)))
                QFile::rename(own.at(i), moved.at(i));
        }
    }
    if (!renamed)
        append(from + QStringLiteral(" could not be renamed to ") + to +
               QStringLiteral(". Is there already a file of that name?"));
    // Reopens under whichever name the file now has. OpenFlag is cleared first, so a failed
    // reopening is not taken for an open file.
    if (wasOpen) {
        DataFile = renamed ? to : from;
        OpenFlag = false;
        OpenData();
    }
    return renamed;
}

// Each rename records a finished year. If a chain from 2007 fails in its second step, the file is
// left as QZD2008.kvb and the next scan offers "Update 2008".
bool DataUpdater::ChangeName2008()
{
    return rename(QStringLiteral("QZD2007.kvb"), QStringLiteral("QZD2008.kvb"));
}

bool DataUpdater::ChangeName2009()
{
    return rename(QStringLiteral("QZD2008.kvb"), QStringLiteral("QZD2009.kvb"));
}

bool DataUpdater::ChangeName2010()
{
    return rename(QStringLiteral("QZD2009.kvb"), QStringLiteral("QZD2010.kvb"));
}

bool DataUpdater::ChangeName2011()
{
    return rename(QStringLiteral("QZD2010.kvb"), QStringLiteral("QZD2011.kvb"));
}

// The key is bound as text, as in the other Prefs queries here. A query that fails gives an empty
// string.
QString DataUpdater::Get(qint64 key)
{
    const auto rows = RBData->select(QStringLiteral("Select rowid, * from Prefs where pnumber = ?"),
                                     {QString::number(key)});
    return rows ? rows->text(QStringLiteral("PValue")) : QString();
}

// Moves a preference one way rather than exchanging two: the row under `to` is deleted and the row
// under `from` takes its number. Callers must therefore move `to` away first if its value is still
// needed.
bool DataUpdater::SwapPRef(qint64 from, qint64 to)
{
    const auto rows = RBData->select(QStringLiteral("Select rowid, * from Prefs where pnumber = ?"),
                                     {QString::number(from)});
    if (!rows || rows->eof())
        return rows != nullptr; // nothing stored under the old key: nothing to move
    // The row is renumbered by rowid, so just the one that was read moves, even if the key occurs
    // more than once.
    const qint64 rowid = rows->integer(QStringLiteral("rowid"));
    const bool ok = RBData->execute(QStringLiteral("DELETE FROM Prefs WHERE PNumber = ?"),
                                    {QString::number(to)}) &&
                    RBData->execute(QStringLiteral("UPDATE Prefs SET PNumber = ? WHERE rowid = ?"),
                                    {QString::number(to), rowid});
    if (!ok) {
        Prompt::message(KVB::errorReport(*RBData, QStringLiteral("SwapPref"), 1),
                        Prompt::Icon::Stop);
        return false;
    }
    return true;
}

// Deleting before inserting leaves one row for the key whether or not it existed. The value comes
// first and the key second; both are strings, so the compiler will not catch a swap.
bool DataUpdater::AddRate(const QString& value, const QString& key)
{
    const bool ok =
        RBData->execute(QStringLiteral("DELETE FROM Prefs WHERE PNumber = ?"), {key}) &&
        RBData->insertRecord(QStringLiteral("Prefs"),
                             {{QStringLiteral("PNumber"), key}, {QStringLiteral("PValue"), value}});
    if (!ok)
        append(RBData->errorMessage());
    return ok;
}

// Renumbers the price preferences to make room for two new prices, set to 0, in each block. Old
// keys 103 to 110 become 104 to 109, 111 and 112, with 103 and 110 new; the next two blocks of
// eight follow the same pattern, ending at 122 and 132. Old 127 to 132 become 134 to 139, with 133
// and 140 new.
bool DataUpdater::UpdateMealPrices()
{
    // Gives -1 when the query fails. That passes neither test below as a usable count, so the
    // prices are left alone.
    const auto count = [this](const char* key) -> qsizetype {
        const auto rows = RBData->select(
            QStringLiteral("Select rowid, * from Prefs where pnumber = ?"), {QLatin1String(key)});
        return rows ? rows->rowCount() : -1;
    };
    // Key 140 exists only in the new numbering, so it marks a file already done; shifting again
    // would misplace every price.
    if (count("140") >= 1) {
        append(QStringLiteral("It appears that the meal prices have already been updated. Check "
                              "meal prices in the preferences before continueing."));
        return true;
    }
    // Key 132 is the top of the old numbering. Unless it occurs exactly once the prices are not
    // touched, but true is returned so the rest of the year's step still goes through.
    if (count("132") != 1) {
        append(QStringLiteral("I'm not having very good luck trying to update the meal prices. "
                              "Before using Platewell 2010, go to the preferences and make sure "
                              "the prices are correct."));
        return true;
    }

    // From the snack block down to lunch, highest key first, so nothing lands on a row that
    // is still waiting to move. The top of the snack block is copied before it is rewritten.
    bool ok = AddRate(QStringLiteral("0"), QStringLiteral("140"));
    // Copies 132 to 139, 131 to 138 and so on down to 127 to 134. The old rows stay for now and
    // are replaced as lower keys move up.
    for (qint64 old = 132; ok && old >= 127; --old)
        ok = AddRate(Get(old), QString::number(old + 7));
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("133"));
    ok = ok && SwapPRef(126, 132) && SwapPRef(125, 131);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("130"));
    // Moves 124 to 129 first and 119 to 124 last. Going upward, 119 to 124 would delete the old
    // 124 before it had moved.
    for (qint64 old = 124; ok && old >= 119; --old)
        ok = SwapPRef(old, old + 5);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("123"));
    ok = ok && SwapPRef(118, 122) && SwapPRef(117, 121);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("120"));
    for (qint64 old = 116; ok && old >= 111; --old)
        ok = SwapPRef(old, old + 3);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("113"));
    ok = ok && SwapPRef(110, 112) && SwapPRef(109, 111);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("110"));
    // With a shift of one the direction matters at every step: 108 goes to 109, then 107 to the
    // freed 108, down to 103, which leaves 103 for the new price.
    for (qint64 old = 108; ok && old >= 103; --old)
        ok = SwapPRef(old, old + 1);
    ok = ok && AddRate(QStringLiteral("0"), QStringLiteral("103"));
    if (ok)
        append(QStringLiteral("Rates have been updated."));
    return ok;
}

// Reached only when every step of the chain succeeded. It just logs advice; the data file, if
// open, stays open until the window closes.
void DataUpdater::FinishUpdate()
{
    append(QStringLiteral("I've done my best to get you updated. Please Quit and restart the "
                          "program again. Check you preferences, especially meal rates and make "
                          "sure everything was updated properly."));
}
