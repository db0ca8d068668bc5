// The older import window's "Import Records" run: every line of the chosen file with a new ID
// becomes a new account; for an ID that exists the office chooses, account by account, to
// replace it, to keep it, or to stop.

#include "import/Import.h"

#include "app/App.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/SortableListbox.h"
#include "import/ImportFields.h"
#include "import/ImportFile.h"
#include "import/ImportMapping.h"
#include "import/LineGroups.h"
#include "store/KVB.h"
#include "store/SqlQuery.h"

#include <QElapsedTimer>
#include <QLabel>

using namespace ImportFields;

namespace {

// The current-student properties a line starts from.
void clearStudent(class App& app)
{
    for (QString* cleared : {&app.Ala_Carte,
                             &app.Snacks,
                             &app.Breakfasts,
                             &app.Lunches,
                             &app.Milks,
                             &app.Deposit_Total,
                             &app.Last_Deposit,
                             &app.Last_Deposit_Date,
                             &app.Last_Transaction_Date,
                             &app.Balance,
                             &app.Zip,
                             &app.ST,
                             &app.City,
                             &app.Address,
                             &app.Track,
                             &app.Teacher,
                             &app.Phone,
                             &app.Last,
                             &app.First,
                             &app.ID,
                             &app.Marked,
                             &app.Blocked,
                             &app.email,
                             &app.Notes,
                             &app.Extra,
                             &app.PIN,
                             &app.Grade,
                             &app.EnrollmentDate,
                             &app.Birthdate})
        cleared->clear();
    // Numbers, as the Import Wizard's run stores a new student: never empty text in the
    // integer columns.
    app.Status = QStringLiteral("P1");
    app.Track = QStringLiteral("0");
    app.FamID = QStringLiteral("0");
}

// Why a run stopped where a group of its lines could not begin or be kept.
QString lockStop(const LineGroups& groups)
{
    const QString rest = QStringLiteral("The lines from line ") +
                         QString::number(groups.savedLines() + 1) +
                         QStringLiteral(" on were not imported.");
    if (groups.lockRefused())
        return QStringLiteral("Import stopped: a meal or deposit report began posting. ") + rest +
               QStringLiteral(" Import them once the report has finished.");
    return QStringLiteral("Import stopped: the data file did not keep the last records read. ") +
           rest;
}

} // namespace

void Import::ImportRecords()
{
    class App& app = App();
    KVB& store = *app.RDB;

    // In multi-user mode no report posts to the accounts while they are written here: the run
    // starts only while no report holds the posting lock, and each group of lines holds it
    // inside its own transaction, so a station lost half way leaves it free.
    if (app.postgres) {
        // An unreadable lock has been reported by the store already.
        const std::optional<bool> held = store.LockHeld();
        if (held == true)
            Prompt::message(QStringLiteral("A meal or deposit report is being posted right now. "
                                           "Nothing was imported. Try again when the report "
                                           "has finished."),
                            Prompt::Icon::Caution);
        if (held != false)
            return;
    }

    AddLogDate();
    AddLog(QStringLiteral("Importing New Records"));
    AddLog(ImportMapping::rule() + QChar(13));
    store.PerfsMassLoad();
    store.PrefsRead();
    const std::array<qint64, kCount> column = columns(*DataList);

    LineGroups groups(store.RBData.get(), QStringLiteral("ImportRecords"));
    groups.onManyLines([&store] { store.ManyNameWrites(); });
    if (app.postgres)
        groups.holdLock([&store] { return store.LockSet(); },
                        [&store] { return store.LockReset(); });
    qint64 ignored = 0;
    QElapsedTimer shown;
    // The count is seen moving while the run holds the interface; it is written when it can be
    // seen, a few times a second, and at the end.
    const auto showCount = [&](bool now) {
        if (now || !shown.isValid() || shown.elapsed() >= 200) {
            RecordNumber->setText(QString::number(groups.counts().written));
            RecordNumber->repaint();
            shown.start();
        }
    };
    ImportFile file;
    const bool opened = file.open(importFile);
    QString stoppedAt;
    if (opened) {
        Progress* progress = Progress::instance();
        progress->ProgressBar1->setRange(0, 0);
        progress->ProgressBar1->repaint();
        progress->setWindowTitle(QStringLiteral("Importing Records..."));

        qint64 lineNumber = 0;
        // The last line of the file read whole.
        qint64 linesRead = 0;
        bool stop = false;
        while (!stop) {
            const ImportFile::Record record = file.next();
            if (file.failed())
                break;
            lineNumber = record.line;
            linesRead = record.line + record.lines - 1;
            clearStudent(app);
            const QStringList& cells = record.cells;
            // The line's cell of a field, or null where the line has none for it.
            const auto cellOf = [&](size_t field) -> const QString* {
                const qint64 at = column[field];
                return at < 1 || at > cells.size() ? nullptr : &cells[at - 1];
            };
            const auto cell = [&](size_t field) -> std::optional<QString> {
                const QString* text = cellOf(field);
                return text ? std::optional<QString>(*text) : std::nullopt;
            };
            // A line names an account only by a whole number above 0: the header line, an
            // empty line and the posting lock's row are passed over. So is a line whose cells
            // would land in the wrong fields.
            const bool fits = ImportFile::fits(cells, DataList->ListCount());
            if (!fits)
                AddLog(unfitLine(lineNumber, cells.size(), DataList->ListCount()));
            const std::optional<QString> id =
                fits && cellOf(0) ? accountID(*cellOf(0)) : std::nullopt;
            LineGroups::Counts wrote;
            bool failed = false;
            groups.begin();
            // No line is written without its group (and the lock it holds).
            if (groups.lost()) {
                stoppedAt = lockStop(groups);
                break;
            }
            if (id) {
                const qint64 existing = store.CountStudentsWithID(*id);
                // The line's values into the current student; a blank amount or count keeps
                // what the account holds (0, for a new one), and one that is none is logged
                // too. A replaced account keeps its balance, counters and dates: their mapped
                // names are returned.
                const auto take = [&](bool replacing) {
                    QStringList kept;
                    for (size_t f = 1; f < kCount; ++f) {
                        const QString* text = cellOf(f);
                        if (!text)
                            continue;
                        const Field& field = kFields[f];
                        if (replacing && field.figure) {
                            if (!text->isEmpty())
                                kept << nameOf(field);
                            continue;
                        }
                        if (text->isEmpty() &&
                            (field.rule == Rule::Money || field.rule == Rule::Count))
                            continue;
                        QString why;
                        if (std::optional<QString> value = valueOf(field, *text, *this, &why))
                            app.*field.property = std::move(*value);
                        else
                            AddLog(QStringLiteral("Record: ") + *id + QLatin1Char(' ') +
                                   nameOf(field) + QStringLiteral(" not imported: \"") + *text +
                                   QStringLiteral("\" is not ") + why);
                    }
                    return kept;
                };
                if (existing <= 0) {
                    app.ID = *id;
                    // A new account's figures are numbers from the start, also when the file
                    // gives none.
                    for (const Field& field : kFields) {
                        if (field.rule == Rule::Money || field.rule == Rule::Count)
                            app.*field.property = QStringLiteral("0");
                    }
                    take(false);
                    failed = !store.AddRecord();
                    wrote.written = failed ? 0 : 1;
                } else {
                    store.GetSingleRecord(*id);
                    if (app.quitRequested())
                        return;
                    const QString storedLast = app.Last;
                    const QString storedFirst = app.First;
                    // No transaction stays open while the question waits for the user: the
                    // open group is committed first, and the answer's writes start a new one.
                    groups.end();
                    // The ID as the file writes it, so the office finds the line.
                    const Prompt::Choice answer = Prompt::question(duplicateQuestion(
                        *cell(0), storedLast, storedFirst, cell(2).value_or(QString()),
                        cell(1).value_or(QString())));
                    groups.begin();
                    // A commit that failed ends the run at the line's end, with its words.
                    switch (groups.lost() ? Prompt::Choice::Cancel : answer) {
                    case Prompt::Choice::Default: {
                        AddLog(QStringLiteral("Duplicate Record: ") + app.ID +
                               QStringLiteral("-----Replaced"));
                        // In place: the account keeps its history, pending entries, photo,
                        // family and figures; what the line holds replaces what it held.
                        if (const QStringList kept = take(true); !kept.isEmpty())
                            AddLog(keptFigures(*id, kept));
                        app.Marked.clear();
                        app.Blocked.clear();
                        failed = !store.SaveOpenRecord(*id, KVB::LoadedBy::LatestLoad);
                        if (!failed)
                            wrote = {1, 1, 0};
                        break;
                    }
                    case Prompt::Choice::Alternate:
                        AddLog(QStringLiteral("Duplicate Record: ") + app.ID +
                               QStringLiteral("-----Kept Original"));
                        ++ignored;
                        break;
                    case Prompt::Choice::Cancel:
                        if (!groups.lost())
                            AddLog(QStringLiteral("Import aborted by user."));
                        stop = true;
                        break;
                    }
                }
                if (app.quitRequested())
                    return;
            }
            if (failed) {
                // Nothing of the group after its last commit stays: whole lines only.
                groups.rollback();
                stoppedAt = QStringLiteral("Import stopped at line ") +
                            QString::number(lineNumber) + QStringLiteral(": record ") + *id +
                            QStringLiteral(" could not be stored. The lines from line ") +
                            QString::number(groups.savedLines() + 1) +
                            QStringLiteral(" on were not imported.");
                break;
            }
            groups.lineDone(wrote, record.lines);
            if (groups.lost()) {
                stoppedAt = QStringLiteral("Import stopped: the data file did not keep the "
                                           "records read before line ") +
                            QString::number(linesRead + 1) +
                            QStringLiteral(". The lines from line ") +
                            QString::number(groups.savedLines() + 1) +
                            QStringLiteral(" on were not imported.");
                break;
            }
            showCount(false);
            if (file.atEnd())
                break;
        }
        if (stoppedAt.isEmpty() && file.failed())
            stoppedAt = QStringLiteral("Import stopped: the file could not be read after line ") +
                        QString::number(linesRead) + QLatin1Char('.');
        file.close();
    } else if (!file.refusal().isEmpty()) {
        stoppedAt = QStringLiteral("Import stopped: ") + file.refusal();
    }
    if (!groups.end() && stoppedAt.isEmpty())
        stoppedAt = lockStop(groups);
    if (opened)
        showCount(true);
    if (!stoppedAt.isEmpty())
        AddLog(stoppedAt);

    const QString cr(QChar(13));
    const LineGroups::Counts counts = groups.counts();
    AddLog(cr);
    AddLog(QString::number(counts.written) + QStringLiteral(" Records were imported"));
    AddLog(QString::number(counts.replaced) + QStringLiteral(" Records were replaced"));
    AddLog(QString::number(ignored) + QStringLiteral(" Records were ignored"));
    AddLog(cr);
    AddLog(cr);
    Progress::closeIfOpen();
    ResetFieldList();
}
