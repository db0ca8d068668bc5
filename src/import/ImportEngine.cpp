#include "import/ImportEngine.h"

#include "accounts/ChangeAccount.h"
#include "app/App.h"
#include "common/GeneralUtils.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/SavedText.h"
#include "import/ImportFields.h"
#include "import/ImportFile.h"
#include "import/ImportMapping.h"
#include "import/LineGroups.h"
#include "store/KVB.h"
#include "tools/PostingLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <optional>
#include <vector>

namespace ImportEngine {

namespace {

// What a mapped value is and how it is read.
enum class Kind { Id, Text, Status, Track, Money, Count };

struct Field {
    const char* name; // in the mapping list; also the Students column unless `column` is set
    QString App::*property;
    Kind kind;
    const char* column = nullptr;
};

const Field kFields[] = {
    {"ID", &App::ID, Kind::Id},
    {"First", &App::First, Kind::Text},
    {"Last", &App::Last, Kind::Text},
    {"Status", &App::Status, Kind::Status},
    {"Teacher", &App::Teacher, Kind::Text},
    {"Track", &App::Track, Kind::Track},
    {"Address", &App::Address, Kind::Text},
    {"City", &App::City, Kind::Text},
    {"State", &App::ST, Kind::Text},
    {"Zip", &App::Zip, Kind::Text},
    {"Phone", &App::Phone, Kind::Text},
    {"Balance", &App::Balance, Kind::Money},
    {"Last_Deposit", &App::Last_Deposit, Kind::Money},
    {"Last_Deposit_Date", &App::Last_Deposit_Date, Kind::Text},
    {"Last_Transaction_Date", &App::Last_Transaction_Date, Kind::Text},
    {"Deposit_Total", &App::Deposit_Total, Kind::Money},
    {"Lunches", &App::Lunches, Kind::Count},
    {"Milks", &App::Milks, Kind::Count},
    {"Breakfasts", &App::Breakfasts, Kind::Count},
    {"Snacks", &App::Snacks, Kind::Count},
    {"Ala_Carte", &App::Ala_Carte, Kind::Money},
    {"Email", &App::email, Kind::Text},
    {"PIN", &App::PIN, Kind::Text, "Pin"},
    {"Grade", &App::Grade, Kind::Text},
    {"EnrollmentDate", &App::EnrollmentDate, Kind::Text},
};
constexpr size_t kFieldCount = std::size(kFields);
constexpr size_t kIdField = 0;

QString columnOf(const Field& field)
{
    return QString::fromLatin1(field.column ? field.column : field.name);
}

// What a run asks of each field line after line, made once: its Students column, and
// whether it is a figure (a balance, counter or date, written with a history row).
struct FieldFacts {
    std::array<QString, kFieldCount> column;
    std::array<bool, kFieldCount> figure{};
};
const FieldFacts& facts()
{
    static const FieldFacts made = [] {
        FieldFacts all;
        for (size_t f = 0; f < kFieldCount; ++f) {
            all.column[f] = columnOf(kFields[f]);
            all.figure[f] = !ChangeAccount::historyCode(kFields[f].property).isEmpty();
        }
        return all;
    }();
    return made;
}

Totals totalsOf(const LineGroups::Counts& saved)
{
    Totals totals;
    totals.imported = saved.written;
    totals.replaced = saved.replaced;
    totals.changed = saved.changed;
    return totals;
}

// The codes as a line's status is written: made once and shared, not made per line.
const QString kStatusCodes[] = {QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"),
                                QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                QStringLiteral("A")};

// The current-record properties a line starts from; the photo is left alone.
void clearCurrentRecord(class App& app)
{
    for (QString App::*property : {&App::Ala_Carte,
                                   &App::Snacks,
                                   &App::Breakfasts,
                                   &App::Lunches,
                                   &App::Milks,
                                   &App::Deposit_Total,
                                   &App::Last_Deposit,
                                   &App::Last_Deposit_Date,
                                   &App::Last_Transaction_Date,
                                   &App::Balance,
                                   &App::Zip,
                                   &App::ST,
                                   &App::City,
                                   &App::Address,
                                   &App::Track,
                                   &App::Teacher,
                                   &App::Phone,
                                   &App::Last,
                                   &App::First,
                                   &App::ID,
                                   &App::Marked,
                                   &App::Blocked,
                                   &App::email,
                                   &App::Notes,
                                   &App::Extra,
                                   &App::PIN,
                                   &App::Grade,
                                   &App::FamID,
                                   &App::EnrollmentDate,
                                   &App::Birthdate})
        (app.*property).clear();
    app.Status = QStringLiteral("P1");
}

ImportFields::Rule ruleOf(Kind kind)
{
    return kind == Kind::Money   ? ImportFields::Rule::Money
           : kind == Kind::Count ? ImportFields::Rule::Count
                                 : ImportFields::Rule::Text;
}

// A figure cell as it is written to the store, or nullopt when it is no figure.
std::optional<QString> figureOf(Kind kind, const QString& text)
{
    return kind == Kind::Money ? ImportFields::amount(text) : ImportFields::wholeNumber(text, true);
}

// In multi-user mode no report posts into accounts that the import is rewriting: a run starts
// only while no report holds the posting lock, and each group of its lines holds it inside its
// own transaction (LineGroups::holdLock), so a station lost half way leaves it free.
bool mayRun()
{
    const class App& app = App();
    return !app.postgres || !app.RDB || !PostingLock::refuses();
}

class Run {
public:
    Run(ImportWizardView& wizard, const QString& mode)
        : m_wizard(wizard), m_app(App()), m_store(*m_app.RDB),
          m_mode(mode.compare(QLatin1String("IMPORT"), Qt::CaseInsensitive) == 0   ? Mode::Import
                 : mode.compare(QLatin1String("CHANGE"), Qt::CaseInsensitive) == 0 ? Mode::Change
                 : mode.compare(QLatin1String("MESH"), Qt::CaseInsensitive) == 0   ? Mode::Mesh
                                                                                   : Mode::Other),
          m_modeName(mode.toUpper()),
          m_groups(m_store.RBData.get(), QStringLiteral("ImportRecords"))
    {}

    Totals run();

private:
    enum class Mode { Import, Change, Mesh, Other };
    enum class Outcome { Next, Stop, Failed };

    void readLine(const QStringList& cells);
    Outcome handleLine(qint64 lineNumber, const QStringList& cells);
    Outcome importLine(const QString& id);
    Outcome meshLine(const QString& id);
    Outcome changeLine(const QString& id);
    // Sets the current record to a new student from the line: every mapped value, and 0 for
    // the figures, family and track that the line leaves blank.
    void newStudent(const QString& id);
    bool addStudent();
    // Adds the current record as a new student and counts the line written.
    Outcome writeNew();
    // Writes the line's values present in the line into the stored row; blank cells too
    // unless `filled` (then only what the line fills).
    // `stored`, when given, holds the account's columns `storedColumns()` as read before,
    // and `rowid` its row.
    bool updateStudent(const QString& id, bool filled, const QStringList* stored = nullptr,
                       std::optional<qint64> rowid = {});
    // The columns a CHANGE line's save compares: each figure the line maps.
    const QStringList& storedColumns();
    void showCount(bool now);
    // A line of the run's story: in the wizard's log and in the log file.
    void log(const QString& text);
    void logDate();
    // The log file of the run in the program folder, replaced by each run and made owner-only
    // (it names students): it holds the window's log and a note whenever a group of lines is
    // saved, so after a crash the office can see how far the run went.
    void openLogFile();
    void writeLogFile(const QString& text);
    void logSaved(qint64 lines);
    void logFigure(const Field& field, const QString& id);
    bool present(size_t field) const { return m_present[field]; }
    const QString& value(size_t field) const { return m_values[field]; }

    ImportWizardView& m_wizard;
    class App& m_app;
    KVB& m_store;
    const Mode m_mode;
    const QString m_modeName;
    LineGroups m_groups;
    // What the line being handled wrote; it joins the group when the line is whole.
    LineGroups::Counts m_line;
    std::array<qint64, kFieldCount> m_column{};
    // The columns of the mapping: one for each cell of the file's first line.
    qsizetype m_columns = 0;
    std::array<QString, kFieldCount> m_values;
    std::array<bool, kFieldCount> m_present{};
    // storedColumns() of the fields present, kept while the lines hold the same fields.
    std::optional<std::array<bool, kFieldCount>> m_storedFor;
    QStringList m_stored;
    // updateStudent()'s columns and values, their room kept for the next line.
    QStringList m_sets;
    QStringList m_setValues;
    std::vector<ImportFields::FigureCell> m_figures;
    bool m_compare = false;
    std::array<QString, 7> m_boxes;
    std::int64_t m_ignored = 0;
    QElapsedTimer m_shown;
    std::int64_t m_shownCount = -1;
    QFile m_logFile;
    // The account the line being handled names, when it names one.
    std::optional<QString> m_lineID;
    // The last line handled whole, and its ID (empty when it named none).
    qint64 m_doneLine = 0;
    QString m_doneID;
};

Totals Run::run()
{
    const QString cr = GeneralUtils::CR();
    openLogFile();
    logDate();
    log(QStringLiteral("Importing New Records"));
    log(QStringLiteral("-------------------------") + cr);
    if (!m_logFile.isOpen())
        log(QStringLiteral("The log of this run could not be written to ") +
            QDir::toNativeSeparators(m_logFile.fileName()) + QStringLiteral(": ") +
            m_logFile.errorString());
    // The file also names what was run, for the office that reads it after a crash.
    writeLogFile(QStringLiteral("File: ") + QDir::toNativeSeparators(m_wizard.importFile()) +
                 QStringLiteral(" (") + m_modeName + QStringLiteral(")"));
    m_groups.onSaved([this](qint64 lines) { logSaved(lines); });
    m_groups.onManyLines([this] { m_store.ManyNameWrites(); });
    if (m_app.postgres)
        m_groups.holdLock([this] { return m_store.LockSet(); },
                          [this] { return m_store.LockReset(); });
    m_store.PerfsMassLoad();
    m_store.PrefsRead();
    m_compare = m_wizard.compareStatus();
    m_boxes = m_wizard.statusCodeBoxes();

    const QStringList mapped = m_wizard.mappedFields();
    m_columns = mapped.size();
    for (qsizetype row = 0; row < mapped.size(); ++row) {
        for (size_t f = 0; f < kFieldCount; ++f) {
            if (mapped[row].compare(QLatin1String(kFields[f].name), Qt::CaseInsensitive) == 0)
                m_column[f] = row + 1;
        }
    }

    bool complete = false;
    ImportFile file;
    if (!file.open(m_wizard.importFile())) {
        log(QStringLiteral("The import file could not be opened: ") + m_wizard.importFile() +
            (file.refusal().isEmpty() ? QString() : QLatin1Char(' ') + file.refusal()));
    } else {
        Progress* progress = Progress::instance();
        progress->ProgressBar1->setRange(0, 0);
        progress->ProgressBar1->repaint();
        progress->setWindowTitle(QStringLiteral("Importing Records..."));
        m_shown.start();
        for (;;) {
            const ImportFile::Record record = file.next();
            if (file.failed()) {
                m_groups.rollback();
                log(QStringLiteral("The import file could not be read after line ") +
                    QString::number(m_groups.savedLines()) +
                    QStringLiteral("; the import stopped."));
                break;
            }
            const qint64 lineNumber = record.line;
            m_line = {};
            m_groups.begin();
            // No line is written without its group (and the lock it holds).
            if (m_groups.lost())
                break;
            readLine(record.cells);
            const Outcome outcome = handleLine(lineNumber, record.cells);
            m_doneLine = lineNumber + record.lines - 1;
            m_doneID = m_lineID.value_or(QString());
            if (m_app.quitRequested())
                return totalsOf(m_groups.saved());
            if (outcome == Outcome::Failed) {
                m_groups.rollback();
                const qint64 saved = m_groups.savedLines();
                log(QStringLiteral("Line ") + QString::number(lineNumber) +
                    QStringLiteral(": the record could not be written; the import stopped. ") +
                    (saved > 0 ? QStringLiteral("Lines 1 to ") + QString::number(saved) +
                                     QStringLiteral(" were imported; no later line was.")
                               : QStringLiteral("No line was imported.")));
                break;
            }
            m_groups.lineDone(m_line, record.lines);
            m_line = {};
            // A group that could not be committed ends the run; the lines it held are told below.
            if (m_groups.lost())
                break;
            showCount(false);
            if (outcome == Outcome::Stop || file.atEnd()) {
                complete = outcome == Outcome::Next;
                break;
            }
        }
        file.close();
        if (!m_groups.end()) {
            complete = false;
            if (m_groups.lockRefused())
                log(QStringLiteral("A meal or deposit report began posting, so the import "
                                   "stopped after line ") +
                    QString::number(m_groups.savedLines()) +
                    QStringLiteral(": the lines before it are saved. Import the rest once the "
                                   "report has finished."));
            else
                log(QStringLiteral("The last records could not be saved; the import "
                                   "stopped after line ") +
                    QString::number(m_groups.savedLines()) + QStringLiteral("."));
        }
        showCount(true);
    }

    Totals totals = totalsOf(m_groups.saved());
    totals.ignored = m_ignored;
    totals.complete = complete;
    log(cr);
    log(QString::number(totals.imported) + QStringLiteral(" Records were imported"));
    log(QString::number(totals.replaced) + QStringLiteral(" Records were replaced"));
    log(QString::number(totals.ignored) + QStringLiteral(" Records were ignored"));
    log(cr);
    log(cr);
    Progress::closeIfOpen();
    m_wizard.ResetFieldList();
    m_logFile.close();
    return totals;
}

void Run::log(const QString& text)
{
    m_wizard.AddLog(text);
    writeLogFile(text);
}

void Run::logDate()
{
    m_wizard.AddLogDate();
    for (const QString& line : ImportMapping::datedHeading())
        writeLogFile(line);
}

void Run::openLogFile()
{
    // Made new rather than emptied: an older file's wider permissions, or a link put in its
    // place, go with it.
    m_logFile.setFileName(Paths::programFile(QStringLiteral("Last Import Log.txt")));
    if (m_logFile.exists() && !m_logFile.remove())
        return;
    SavedText::openOwnerOnly(m_logFile, QIODevice::WriteOnly | QIODevice::NewOnly);
}

void Run::writeLogFile(const QString& text)
{
    // The window's lines end in a carriage return; the file's in CR LF, for any editor.
    if (!m_logFile.isOpen())
        return;
    QString lines = text + GeneralUtils::CR();
    m_logFile.write(lines.replace(GeneralUtils::CR(), QStringLiteral("\r\n")).toUtf8());
}

void Run::logSaved(qint64 lines)
{
    writeLogFile(QStringLiteral("Saved through line ") + QString::number(lines) +
                 (lines == m_doneLine && !m_doneID.isEmpty()
                      ? QStringLiteral(" (ID ") + m_doneID + QStringLiteral(").")
                      : QStringLiteral(".")));
    // Out of the program's hands at once: a run killed later still leaves this line.
    m_logFile.flush();
}

void Run::readLine(const QStringList& fields)
{
    clearCurrentRecord(m_app);
    m_present.fill(false);
    for (size_t f = 0; f < kFieldCount; ++f) {
        const qint64 at = m_column[f];
        // A field the mapping leaves out is never given a value: it stays empty.
        if (at < 1)
            continue;
        if (at > fields.size()) {
            m_values[f].clear();
            continue;
        }
        m_present[f] = true;
        const QString& text = fields[at - 1];
        switch (kFields[f].kind) {
        case Kind::Status:
            m_values[f] = statusCode(text, m_compare, m_boxes);
            break;
        case Kind::Track:
            m_values[f] = trackNumber(text);
            break;
        default:
            m_values[f] = text;
            break;
        }
    }
}

Run::Outcome Run::handleLine(qint64 lineNumber, const QStringList& cells)
{
    const QString& read = value(kIdField);
    m_lineID = ImportFields::accountID(read);
    if (!ImportFile::fits(cells, m_columns)) {
        if (m_mode != Mode::Other)
            log(ImportFields::unfitLine(lineNumber, cells.size(), m_columns));
        return Outcome::Next;
    }
    const std::optional<QString>& id = m_lineID;
    if (!id) {
        // The first line is as a rule the column headings.
        if (lineNumber > 1 && m_mode != Mode::Other)
            log(QStringLiteral("Line ") + QString::number(lineNumber) + QStringLiteral(": \"") +
                read + QStringLiteral("\" is not an account ID; the line was passed over."));
        return Outcome::Next;
    }
    switch (m_mode) {
    case Mode::Import:
        return importLine(*id);
    case Mode::Mesh:
        return meshLine(*id);
    case Mode::Change:
        return changeLine(*id);
    case Mode::Other:
        break;
    }
    return Outcome::Next;
}

qint64 countStudents(KVB& store, const QString& id)
{
    return store.CountStudentsWithID(id);
}

Run::Outcome Run::writeNew()
{
    if (!addStudent())
        return Outcome::Failed;
    ++m_line.written;
    return Outcome::Next;
}

Run::Outcome Run::importLine(const QString& id)
{
    const QString cr = GeneralUtils::CR();
    if (countStudents(m_store, id) == 0) {
        newStudent(id);
        return writeNew();
    }
    m_store.GetSingleRecord(id, false);
    if (m_app.quitRequested())
        return Outcome::Stop;
    const Prompt::Question q = ImportFields::duplicateQuestion(value(kIdField), m_app.Last,
                                                               m_app.First, value(2), value(1));
    const QString storedID = m_app.ID;
    // The open group is committed before the question, so no transaction waits on the
    // office's answer; the answer's writes start a new one. When that commit failed the run
    // ends here, so nothing is written outside a group.
    m_groups.end();
    const Prompt::Choice choice = Prompt::question(q);
    m_groups.begin();
    if (m_groups.lost())
        return Outcome::Stop;
    switch (choice) {
    case Prompt::Choice::Default:
        log(QStringLiteral("Duplicate Record: ") + storedID + QStringLiteral("-----Replaced"));
        // The stored account keeps its money, history, pending entries, family and photo:
        // only the line's own values change.
        if (!updateStudent(id, false))
            return Outcome::Failed;
        ++m_line.replaced;
        showCount(true);
        return Outcome::Next;
    case Prompt::Choice::Alternate:
        log(QStringLiteral("Duplicate Record: ") + storedID + QStringLiteral("-----Kept Original"));
        ++m_ignored;
        return Outcome::Next;
    case Prompt::Choice::Cancel:
        break;
    }
    log(QStringLiteral("Import aborted by user."));
    return Outcome::Stop;
}

Run::Outcome Run::meshLine(const QString& id)
{
    if (countStudents(m_store, id) > 0) {
        ++m_ignored;
        return Outcome::Next;
    }
    newStudent(id);
    return writeNew();
}

const QStringList& Run::storedColumns()
{
    if (m_storedFor != m_present) {
        m_stored.clear();
        for (size_t f = 1; f < kFieldCount; ++f) {
            if (present(f) && facts().figure[f])
                m_stored << facts().column[f];
        }
        m_storedFor = m_present;
    }
    return m_stored;
}

Run::Outcome Run::changeLine(const QString& id)
{
    // One read tells whether the account is there and holds what its save compares; a read
    // that fails is told as the count of the account tells it.
    m_store.ServerConnectCheck();
    qint64 rowid = 0;
    bool found = false;
    std::optional<QStringList> stored =
        m_store.ReadStudentTexts(id, storedColumns(), &rowid, &found);
    if (!stored) {
        Prompt::message(QStringLiteral("0"));
        Prompt::message(QStringLiteral("there are no matches"));
    } else {
        m_store.CheckError(QStringLiteral("countStudentCursor"), 1);
    }
    if (found) {
        if (!updateStudent(id, true, &*stored, rowid))
            return Outcome::Failed;
        ++m_line.changed;
        return Outcome::Next;
    }
    newStudent(id);
    const QString cr = GeneralUtils::CR();
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("There is no existing record for the one you are trying to "
                               "change. What would you like to do?") +
                cr + cr + QStringLiteral("Record ID: ") + value(kIdField);
    q.explanation =
        QStringLiteral("New Record: ") + cr + m_app.Last + QStringLiteral(", ") + m_app.First;
    q.defaultCaption = QStringLiteral("Add New Record");
    q.alternateCaption = QStringLiteral("Don't Add New");
    q.cancelCaption = QStringLiteral("Abort");
    m_groups.end();
    const Prompt::Choice choice = Prompt::question(q);
    m_groups.begin();
    if (m_groups.lost())
        return Outcome::Stop;
    switch (choice) {
    case Prompt::Choice::Default:
        if (writeNew() == Outcome::Failed)
            return Outcome::Failed;
        showCount(true);
        return Outcome::Next;
    case Prompt::Choice::Alternate:
        log(QStringLiteral("Record Ignored: ") + m_app.ID);
        ++m_ignored;
        return Outcome::Next;
    case Prompt::Choice::Cancel:
        break;
    }
    log(QStringLiteral("Import aborted by user"));
    return Outcome::Stop;
}

void Run::logFigure(const Field& field, const QString& id)
{
    const size_t f = size_t(&field - kFields);
    log(QStringLiteral("Record: ") + id + QLatin1Char(' ') + QString::fromLatin1(field.name) +
        QStringLiteral(" not written: \"") + value(f) + QStringLiteral("\" is not ") +
        (field.kind == Kind::Money ? QStringLiteral("an amount")
                                   : QStringLiteral("a whole number")));
}

void Run::newStudent(const QString& id)
{
    for (size_t f = 0; f < kFieldCount; ++f) {
        const Field& field = kFields[f];
        QString& property = m_app.*field.property;
        const QString& text = value(f);
        switch (field.kind) {
        case Kind::Id:
            property = id;
            break;
        case Kind::Status:
            property = text.isEmpty() ? QStringLiteral("P1") : text;
            break;
        case Kind::Track:
            property = text.isEmpty() ? QStringLiteral("0") : text;
            break;
        case Kind::Money:
        case Kind::Count:
            property = QStringLiteral("0");
            if (!text.isEmpty()) {
                if (const std::optional<QString> written = figureOf(field.kind, text))
                    property = *written;
                else
                    logFigure(field, id);
            }
            break;
        case Kind::Text:
            property = text;
            break;
        }
    }
    m_app.Marked.clear();
    m_app.Blocked.clear();
    // A number, never empty text: SQLite ranks text above every number.
    m_app.FamID = QStringLiteral("0");
}

bool Run::addStudent()
{
    if (!m_store.AddRecord())
        return false;
    // An opening balance goes into the history as Edit Account writes a balance set by hand,
    // so the account's history adds up to its balance from its first day.
    if (Money::toCents(m_app.Balance) == 0)
        return true;
    // A history row names its account by number only: no name is made for it.
    static const QString code = ChangeAccount::historyCode(&App::Balance);
    return m_store.AddHistoryRecord(m_app.ID, QString(), code, m_app.Balance, QString(), QString(),
                                    QString(), QString(), 0, QString());
}

bool Run::updateStudent(const QString& id, bool filled, const QStringList* stored,
                        std::optional<qint64> rowid)
{
    // Kept from line to line with their room: a run writes the same columns for every line.
    QStringList& sets = m_sets;
    QStringList& values = m_setValues;
    std::vector<ImportFields::FigureCell>& figures = m_figures;
    sets.clear();
    values.clear();
    figures.clear();
    QStringList kept;
    for (size_t f = 1; f < kFieldCount; ++f) {
        const Field& field = kFields[f];
        const QString& text = value(f);
        if (!present(f))
            continue;
        // The balance, counters and dates are the account's own: a replaced record keeps
        // them whatever the file maps.
        const bool figure = facts().figure[f];
        if (figure && !filled) {
            if (!text.isEmpty())
                kept << QString::fromLatin1(field.name);
            continue;
        }
        // A blank figure, status or track says nothing about the stored one.
        const bool blankKeeps = field.kind != Kind::Text;
        if (text.isEmpty() && (filled || blankKeeps))
            continue;
        QString written;
        if (field.kind == Kind::Money || field.kind == Kind::Count) {
            std::optional<QString> number = figureOf(field.kind, text);
            if (!number) {
                logFigure(field, id);
                continue;
            }
            written = std::move(*number);
        } else {
            written = text;
        }
        if (figure) {
            // The balance, counters and dates a CHANGE line alters, each with its history row.
            figures.push_back(
                {field.property, facts().column[f], ruleOf(field.kind), std::move(written)});
            continue;
        }
        sets << facts().column[f];
        values << std::move(written);
    }
    if (!kept.isEmpty())
        log(ImportFields::keptFigures(id, kept));
    if (!m_store.RBData)
        return false;
    if (!sets.isEmpty()) {
        const bool ok = m_store.UpdateStudentTexts(id, sets, values, rowid);
        m_store.CheckError(QStringLiteral("SaveOpenRecord"), 4);
        if (!ok)
            return false;
    }
    if (figures.empty())
        return true;
    return stored ? ImportFields::writeFigures(m_store, id, figures, storedColumns(), *stored)
                  : ImportFields::writeFigures(m_store, id, figures);
}

void Run::showCount(bool now)
{
    if (!now && m_shown.isValid() && m_shown.elapsed() < 250)
        return;
    // The line being handled counts as soon as it is written.
    const LineGroups::Counts done = m_groups.counts();
    const std::int64_t count =
        m_mode == Mode::Change ? done.changed + m_line.changed : done.written + m_line.written;
    if (count != m_shownCount) {
        m_wizard.showRecordNumber(count);
        m_shownCount = count;
    }
    m_shown.restart();
}

} // namespace

QString statusCode(const QString& text, bool compare, const std::array<QString, 7>& boxes)
{
    if (text.isEmpty())
        return {};
    for (size_t i = 0; i < boxes.size(); ++i) {
        const bool matches =
            compare ? !boxes[i].isEmpty() && text.compare(boxes[i], Qt::CaseInsensitive) == 0
                    : text.compare(kStatusCodes[i], Qt::CaseInsensitive) == 0;
        if (matches)
            return kStatusCodes[i];
    }
    return QStringLiteral("P1");
}

QString trackNumber(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString track = text;
    const class App& app = App();
    for (int n = 1; n <= 6; ++n) {
        const QString& name = app.Tracks[size_t(n)];
        if (!name.isEmpty() && track.compare(name, Qt::CaseInsensitive) == 0)
            track = QString::number(n);
    }
    const double number = Money::readNumber(track);
    if (number < 0.5 || number > 6.5)
        return QStringLiteral("0");
    return track;
}

Totals ImportRecords(ImportWizardView& wizard, const QString& mode)
{
    if (!App().RDB)
        return {};
    if (!mayRun())
        return {};
    return Run(wizard, mode).run();
}

} // namespace ImportEngine
