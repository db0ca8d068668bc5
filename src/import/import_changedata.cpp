// The older import window's "Change Data" run: every line of the chosen file names an account
// by its ID, and the mapped columns of the line overwrite that account's fields.

#include "import/Import.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "common/TextInputStream.h"
#include "store/KVB.h"
#include "store/Records.h"
#include "store/StoreTransaction.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <optional>

namespace {

// What a mapped value becomes.
enum class Rule {
    Key,    // the ID: names the account, never written
    Text,   // taken as written
    Status, // a status code
    Track,  // a track number
    Money,  // an amount, read to the cent
    Count,  // a whole count
};

struct Field {
    const char* name;
    // The log line of the mapping pass; for an account figure, the word of its warning.
    const char* log;
    QString App::*property;
    Rule rule;
    bool figure; // a money, counter or date field, replaced only after a warning
};

const Field kFields[] = {
    {"ID", nullptr, nullptr, Rule::Key, false},
    {"First", "Importing First Name", &App::First, Rule::Text, false},
    {"Last", "Importing Last Name", &App::Last, Rule::Text, false},
    {"Status", "Importing Status Information", &App::Status, Rule::Status, false},
    {"Teacher", "Importing Teachers", &App::Teacher, Rule::Text, false},
    {"Track", "Importing Tracks", &App::Track, Rule::Track, false},
    {"Address", "Importing Addresses", &App::Address, Rule::Text, false},
    {"City", "Importing City Fields", &App::City, Rule::Text, false},
    {"St", "Importing State fields", &App::ST, Rule::Text, false},
    {"Zip", "Importing Zip Codes", &App::Zip, Rule::Text, false},
    {"Phone", "Importing Phone Numbers", &App::Phone, Rule::Text, false},
    {"Balance", "balance", &App::Balance, Rule::Money, true},
    {"Last_Deposit", "last deposit", &App::Last_Deposit, Rule::Money, true},
    {"Last_Deposit_Date", "Last Deposit Date", &App::Last_Deposit_Date, Rule::Text, true},
    {"Last_Transaction_Date", "Last Transaction Date", &App::Last_Transaction_Date, Rule::Text,
     true},
    {"Deposit_Total", "Deposit Total", &App::Deposit_Total, Rule::Money, true},
    {"Lunches", "Lunches", &App::Lunches, Rule::Count, true},
    {"Milks", "Milk", &App::Milks, Rule::Count, true},
    {"Breakfasts", "Breakfast", &App::Breakfasts, Rule::Count, true},
    {"Snacks", "Snack", &App::Snacks, Rule::Count, true},
    {"Ala_Carte", "Ala Carte", &App::Ala_Carte, Rule::Money, true},
    {"Email", "Importing Emails", &App::email, Rule::Text, false},
    {"PIN", "Importing PIN", &App::PIN, Rule::Text, false},
};
constexpr size_t kFieldCount = std::size(kFields);

QString fieldName(const Field& field)
{
    return QString::fromLatin1(field.name);
}

// The field of a name in the mapping list, compared without regard to case.
const Field* fieldNamed(const QString& name)
{
    for (const Field& field : kFields) {
        if (name.compare(QLatin1String(field.name), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QString warning(const Field& field)
{
    return QStringLiteral("You have attempted to import ") + QString::fromLatin1(field.log) +
           QStringLiteral(" information into accounts. Evaluate your new data before using it "
                          "to assure the results your desire. If the data is not correct, use "
                          "your backup instead.");
}

// The status codes in the order the file's value is compared with them.
const char* const kStatusCodes[] = {"F", "R", "R2", "P1", "P2", "P3", "A"};

// An ID names an account only as a whole number above 0; anything else (the posting lock's
// -1 among them) names none. Its plain decimal form, or nothing.
std::optional<QString> accountID(const QString& text)
{
    if (!Records::isWholeNumber(text))
        return std::nullopt;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return QString::number(id);
}

// A count as a file writes it: digits, blanks around them allowed.
std::optional<QString> count(const QString& text)
{
    const QString digits = text.trimmed();
    if (!Records::isWholeNumber(digits))
        return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(value);
}

// The lines of a run are written in groups, each one transaction: a group ends after a number
// of lines, before any prompt waits for the user and on every way out of the run. Each line is
// one statement, so whatever is committed is whole lines.
class LineGroups {
public:
    static constexpr int kLines = 500;

    explicit LineGroups(DbConnection* db) : m_db(db) {}
    ~LineGroups() { end(); }

    void begin()
    {
        if (m_open || m_lost || !m_db)
            return;
        m_open.emplace(m_db, QStringLiteral("ChangeData"));
        // Without a transaction each line is written on its own.
        if (!m_open->begun())
            m_open.reset();
    }
    // A line was handled; the group ends when it is full.
    void lineDone(qint64 changed)
    {
        m_pending += changed;
        if (++m_lines >= kLines)
            end();
    }
    // Ends the group: false when its lines were lost (the engine ended the transaction or the
    // commit failed); the run cannot go on then.
    bool end()
    {
        if (m_open) {
            if (!m_db->inTransaction() || !m_open->commit())
                m_lost = true;
            m_open.reset();
        }
        if (!m_lost)
            m_saved += m_pending;
        m_pending = 0;
        m_lines = 0;
        return !m_lost;
    }
    bool lost() const { return m_lost; }
    // The accounts changed so far, the open group's included; after a loss, the saved ones.
    qint64 changed() const { return m_saved + m_pending; }

private:
    DbConnection* m_db;
    std::optional<StoreTransaction> m_open;
    int m_lines = 0;
    qint64 m_pending = 0;
    qint64 m_saved = 0;
    bool m_lost = false;
};

} // namespace

QString Import::statusCode(const QString& value) const
{
    if (!CompareStatus->isChecked()) {
        for (const char* code : kStatusCodes) {
            if (value.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(code);
        }
        return QStringLiteral("P1");
    }
    // The file's own codes; an empty box stands for no code, so it matches nothing.
    const std::pair<const QLineEdit*, const char*> boxes[] = {
        {ImpFree, "F"}, {ImpReduced, "R"}, {ImpR2, "R2"},  {ImpP1, "P1"},
        {ImpP2, "P2"},  {ImpP3, "P3"},     {ImpAdult, "A"}};
    for (const auto& [box, code] : boxes) {
        if (!box->text().isEmpty() && value.compare(box->text(), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(code);
    }
    return QStringLiteral("P1");
}

QString Import::trackNumber(const QString& value)
{
    if (value.isEmpty())
        return QStringLiteral("0");
    // A track's name gives its number; where names repeat, the highest number.
    const class App& app = App();
    QString named;
    for (int n = 1; n <= 6; ++n) {
        const QString& name = app.Tracks[size_t(n)];
        if (!name.isEmpty() && name.compare(value, Qt::CaseInsensitive) == 0)
            named = QString::number(n);
    }
    if (!named.isEmpty())
        return named;
    // A number is stored as the track nearest to it; one far from every track is none.
    const double number = Money::readNumber(value);
    if (number < 0.5 || number > 6.5)
        return QStringLiteral("0");
    return QString::number(std::clamp(qRound(number), 1, 6));
}

QStringList Import::FieldNames()
{
    QStringList names;
    for (const Field& field : kFields)
        names << fieldName(field);
    return names;
}

bool Import::MapsAccountFigures() const
{
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const Field* field = fieldNamed(DataList->Cell(row, 1));
        if (field && field->figure)
            return true;
    }
    return false;
}

void Import::ChangeData_Action()
{
    // Money, counters and dates are replaced wholesale: a backup first, when the user wants one.
    if (MapsAccountFigures()) {
        switch (Prompt::question(Code::ImportBackupQuestion())) {
        case Prompt::Choice::Default:
            if (!Code::CreateBackup())
                return;
            break;
        case Prompt::Choice::Alternate:
            break;
        case Prompt::Choice::Cancel:
            return;
        }
    }
    ChangeData();
}

void Import::ChangeData()
{
    class App& app = App();
    KVB& store = *app.RDB;

    AddLogDate();
    AddLog(QStringLiteral("Importing new data into existing records"));
    AddLog(QStringLiteral("-------------------------") + QChar(13));
    store.PrefsReadTeachers();
    store.PerfsMassLoad();
    store.PrefsRead();

    // The file column of each field, 0 while it is not mapped; the last row naming it counts.
    std::array<qint64, kFieldCount> column{};
    for (qint64 row = 0; row < DataList->ListCount(); ++row) {
        const Field* field = fieldNamed(DataList->Cell(row, 1));
        if (!field)
            continue;
        column[size_t(field - kFields)] = row + 1;
        if (field->rule != Rule::Key)
            AddLog(field->figure ? warning(*field) : QString::fromLatin1(field->log));
    }
    const qint64 idColumn = column[0];

    const auto fail = [&] {
        Prompt::beep();
        Prompt::message(QStringLiteral("There was a nilobjectexception"));
    };
    TextInputStream file;
    if (!file.open(importFile)) {
        fail();
        return;
    }
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setRange(0, 0);
    progress->ProgressBar1->repaint();
    progress->setWindowTitle(QStringLiteral("Importing Records..."));

    LineGroups groups(store.RBData.get());
    // No transaction stays open while a message waits for the user.
    const Prompt::BeforeModal commitFirst([&groups] { groups.end(); });
    qint64 rejected = 0;
    // A mapped value into its field; an amount or a count that is none is logged with the
    // account's ID, and the field keeps what the account holds.
    const auto setField = [&](const Field& field, const QString& value, const QString& id) {
        QString& property = app.*field.property;
        const auto notChanged = [&](const char* why) {
            AddLog(QStringLiteral("Record: ") + id + QLatin1Char(' ') + fieldName(field) +
                   QStringLiteral(" not changed: \"") + value + QStringLiteral("\" is not ") +
                   QString::fromLatin1(why));
        };
        switch (field.rule) {
        case Rule::Key:
            break;
        case Rule::Text:
            property = value;
            break;
        case Rule::Status:
            property = statusCode(value);
            break;
        case Rule::Track:
            property = trackNumber(value);
            break;
        case Rule::Money:
            if (const std::optional<Money::Cents> cents = Money::parse(value))
                property = Money::fixedText(*cents);
            else
                notChanged("an amount");
            break;
        case Rule::Count:
            if (const std::optional<QString> whole = count(value))
                property = *whole;
            else
                notChanged("a count");
            break;
        }
    };
    QElapsedTimer shown;
    shown.start();
    // The count is seen moving while the run holds the interface; it is written when it can be
    // seen, a few times a second, and at the end.
    const auto showCount = [&](bool now) {
        if (now || shown.elapsed() >= 200) {
            RecordNumber->setText(QString::number(groups.changed()));
            RecordNumber->repaint();
            shown.restart();
        }
    };
    for (;;) {
        const QString line = file.readLine();
        if (file.failed())
            break;
        app.Breakfasts.clear();
        app.Lunches.clear();
        app.Milks.clear();
        app.Deposit_Total.clear();
        app.Last_Deposit.clear();
        app.Last_Deposit_Date.clear();
        app.Last_Transaction_Date.clear();
        app.Balance.clear();
        app.Zip.clear();
        app.ST.clear();
        app.City.clear();
        app.Address.clear();
        app.Track.clear();
        app.Teacher.clear();
        app.Status = QStringLiteral("P1");
        for (QString* cleared : {&app.Phone, &app.Last, &app.First, &app.ID, &app.Marked,
                                 &app.Blocked, &app.email, &app.PIN})
            cleared->clear();

        const QStringList fields = line.split(QLatin1Char('\t'));
        const qint64 fieldCount = fields.size();
        const std::optional<QString> id =
            accountID(idColumn >= 1 && idColumn <= fieldCount ? fields[idColumn - 1] : QString());
        qint64 changed = 0;
        groups.begin();
        if (!id ||
            store.CountStudentCursor(SqlQuery(
                QStringLiteral("Select rowid, ID from Students where ID = ?"), {*id})) <= 0) {
            ++rejected;
        } else {
            store.GetSingleRecord(*id);
            if (app.quitRequested())
                return;
            for (qint64 j = 1; j <= fieldCount; ++j) {
                for (size_t f = 1; f < kFieldCount; ++f) {
                    if (column[f] != j)
                        continue;
                    const Field& field = kFields[f];
                    setField(field, Code::CleanStr(fields[j - 1]), *id);
                }
            }
            if (store.SaveOpenRecord(*id, KVB::LoadedBy::LatestLoad)) {
                changed = 1;
            } else {
                // Refused (a posting changed what the line changes, or the store failed): the
                // account keeps what it had.
                AddLog(QStringLiteral("Record: ") + *id + QStringLiteral(" was not changed."));
                ++rejected;
            }
            if (app.quitRequested())
                return;
        }
        groups.lineDone(changed);
        if (groups.lost())
            break;
        showCount(false);
        if (file.atEnd())
            break;
    }
    file.close();
    const bool whole = groups.end() && !file.failed();
    showCount(true);
    if (!whole) {
        fail();
        return;
    }

    const QString cr(QChar(13));
    AddLog(cr);
    AddLog(QString::number(groups.changed()) + QStringLiteral(" Records were changed"));
    AddLog(QString::number(rejected) + QStringLiteral(" Records were rejected"));
    AddLog(cr);
    AddLog(cr);
    Progress::closeIfOpen();
    ResetFieldList();
}
