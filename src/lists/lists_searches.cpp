// The List Wizard's searches: the built-in student and family searches, the designated
// students, the class and grade selections, and the classes of a family list. Every
// condition is fixed text; a chosen class or grade name travels as a bound value.

#include "lists/Lists.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/ProgressWindow.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "lists/ListColumns.h"
#include "store/KVB.h"
#include "store/RecordSet.h"
#include "store/Records.h"

#include <array>

namespace {

struct Search {
    const char* text; // "-": a separator of the menu
    const char* condition;
};

const char* const kDesignated = "Show Designated Students";
// Every list of accounts is in name order, as people read names.
constexpr KVB::ListOrder kByName = KVB::ListOrder::ByName;
const char* const kDelinquentByFamily = "Show All Delinquent consider Family";

const Search kStudentSearches[] = {
    {"Show All Students", "ID > 0"},
    {kDesignated, nullptr},
    {"-", nullptr},
    {"Show All Free Students", "CAST(status AS TEXT) = 'F'"},
    {"Show All Reduced Students", "CAST(status AS TEXT) = 'R'"},
    {"Show All R2 Students", "CAST(status AS TEXT) = 'R2'"},
    {"Show All Pay 1 Students", "CAST(status AS TEXT) = 'P1'"},
    {"Show All Pay 2 Students", "CAST(status AS TEXT) = 'P2'"},
    {"Show All Pay 3 Students", "CAST(status AS TEXT) = 'P3'"},
    {"Show All Adults", "CAST(status AS TEXT) = 'A'"},
    {"-", nullptr},
    {"Show All Delinquent Accounts", "Balance < 0"},
    {kDelinquentByFamily, "Balance < 1"},
    {"Show All Delinquent Accounts w/Email", "Balance < 0 and email like '%@%'"},
    {"Show Delinquent Accounts without Email", "Balance < 0 and email not like '%@%'"},
    {"-", nullptr},
    {"Show All Accounts without Email", "email not like '%@%'"},
    {"Show All Accounts with Email", "email  like '%@%'"},
    {"Show Accounts with Email but no Families", "email  like '%@%'  and  FamilyID < 1"},
    {"Show Accounts with no PIN", "PIN IS NULL or PIN = '0' or PIN = ''"},
    {"Show Students with no Family", "FamilyID < 1"},
    {"Show Accounts with Notes", "Note <> '' or Note <> null"},
    {"Show Accounts with Grades", "Grade <> '' or Grade <> null"},
    {"Show Accounts with no Grades", "Grade = '' or Grade IS NULL"},
};

const Search kFamilySearches[] = {
    {"Show All Families", "FamilyID > 0"},
    {"-", nullptr},
    {"Show All Delinquent Family Accounts", "Family_Amt < 0"},
    {"Show All Delinquent Family Accounts w/email", "Family_Amt < 0 and email like '%@%'"},
    {"Show Delinquent Family Accounts without Email", "Family_Amt < 0 and email Not like '%@%'"},
    {"-", nullptr},
    {"Show Family Accounts without Email", "email NOT Like '%@%'"},
    {"Show Family Accounts with Email", "email like '%@%'"},
    {"Show Accounts with no PIN", "FamilyPIN IS NULL or FamilyPIN='0' or FamilyPIN=''"},
};

template <size_t N> void addSearches(MenuButton* button, const Search (&searches)[N])
{
    for (const Search& search : searches) {
        if (QLatin1String(search.text) == QLatin1String("-"))
            button->AddSeparator();
        else
            button->AddRow(QLatin1String(search.text));
    }
}

// The search of a menu text, letter case ignored; nullptr when there is none.
template <size_t N> const Search* searchOf(const QString& text, const Search (&searches)[N])
{
    for (const Search& search : searches) {
        if (search.condition && text.compare(QLatin1String(search.text), Qt::CaseInsensitive) == 0)
            return &search;
    }
    return nullptr;
}

bool sameText(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The name a search shows above the list: its menu text without "Show ".
QString searchName(const QString& text)
{
    return QString(text).remove(QStringLiteral("Show "), Qt::CaseInsensitive);
}

void beepTwice()
{
    Prompt::beep();
    Prompt::beep();
}

// Loads a student into App's current student. False when the store has no such student:
// the current student is then the one loaded before.
bool loadStudent(const QString& id)
{
    class App& app = App();
    const QString before = app.ID;
    app.ID.clear();
    app.RDB->GetSingleRecord(id);
    if (app.ID.isEmpty()) {
        app.ID = before;
        return false;
    }
    return true;
}

// The current-student properties a student row shows, in list order; "Bal" and "Type" are
// put in between.
const std::array<QString App::*, 16> kRowProperties = {&App::ID,
                                                       &App::Last,
                                                       &App::First,
                                                       &App::Teacher,
                                                       &App::Status,
                                                       &App::Track,
                                                       &App::Last_Transaction_Date,
                                                       &App::Phone,
                                                       &App::Address,
                                                       &App::City,
                                                       &App::ST,
                                                       &App::Zip,
                                                       &App::Marked,
                                                       &App::email,
                                                       &App::PIN,
                                                       &App::FamID};

// A student row from its shown values, in the order of kRowProperties, with this balance.
QStringList studentRow(QStringList values, const QString& balance)
{
    values.insert(ListColumns::Balance, balance);
    values.insert(ListColumns::Type, QStringLiteral("S"));
    return values;
}

// The list row of the current student, with the given balance in "Bal".
QStringList currentStudentRow(const QString& balance)
{
    const class App& app = App();
    QStringList values;
    for (QString App::*property : kRowProperties)
        values << app.*property;
    return studentRow(values, balance);
}

} // namespace

// ---- Menus --------------------------------------------------------------------------------------

void Lists::BtnStudentSearch_Open()
{
    addSearches(BtnStudentSearch, kStudentSearches);
    OtherListName_Open(BtnStudentSearch);
}

void Lists::BtnFamilySearch_Open()
{
    addSearches(BtnFamilySearch, kFamilySearches);
    OtherListName_Open(BtnFamilySearch);
}

// ---- Filling the list ---------------------------------------------------------------------------

void Lists::startList(const QString& kind)
{
    STable->DeleteAllRows();
    SearchType->setText(kind);
    if (kind == QLatin1String("Families"))
        ReportsFamily();
    else
        ReportsStudent();
    CountStable();
}

Lists::Filled Lists::selectAccounts(MenuButton* button, const QString& text, const QString& kind,
                                    const SqlQuery& condition, const QString& restCaption)
{
    auto found = App().RDB->ListAccounts(kind, condition, kByName);
    if (!found)
        return Filled::Failed;
    startList(kind == QLatin1String("Students") ? QStringLiteral("Students")
                                                : QStringLiteral("Families"));
    button->setCaption(text);
    const bool empty = found->count() == 0;
    if (empty)
        beepTwice();
    else
        KVB::AppendAccounts(STable, std::move(*found)); // its first row selected: counted
    Display->setText(searchName(text));
    button->setCaption(restCaption);
    return empty ? Filled::Empty : Filled::Found;
}

void Lists::BtnStudentSearch_Action(const QString& text)
{
    if (sameText(text, kDesignated)) {
        designatedStudents();
        return;
    }
    const Search* search = searchOf(text, kStudentSearches);
    if (!search)
        return;
    const Filled filled = selectAccounts(BtnStudentSearch, text, QStringLiteral("Students"),
                                         SqlQuery(QLatin1String(search->condition)),
                                         QStringLiteral("Select Student Search"));
    if (filled == Filled::Found && sameText(text, kDelinquentByFamily)) {
        // Family members owe what their family owes; then only the accounts in debt stay.
        GetFamilyBal();
        RemoveBalance(QStringLiteral(">=0"));
    }
}

void Lists::BtnFamilySearch_Action(const QString& text)
{
    if (const Search* search = searchOf(text, kFamilySearches))
        selectAccounts(BtnFamilySearch, text, QStringLiteral("Family"),
                       SqlQuery(QLatin1String(search->condition)),
                       QStringLiteral("Select Family Search"));
}

void Lists::BtnSelectClass_Action(const QString& text)
{
    selectAccounts(BtnSelectClass, text, QStringLiteral("Students"),
                   SqlQuery(QStringLiteral("Teacher = ?"), {text}), QStringLiteral("Select Class"));
}

void Lists::BtnSelectGrade_Action(const QString& text)
{
    selectAccounts(BtnSelectGrade, text, QStringLiteral("Students"),
                   SqlQuery(QStringLiteral("Grade = ?"), {text}), QStringLiteral("Select Grade"));
}

// Every student without a family, then for each family its first listed member showing the
// family's balance. The members are read a batch at a time; the last one is loaded on its
// own, after the last member found before it, so that App ends as loading each in turn
// would leave it.
void Lists::designatedStudents()
{
    class App& app = App();
    KVB& store = *app.RDB;
    auto withoutFamily =
        store.ListAccounts(QStringLiteral("Students"), QStringLiteral("FamilyID < 1"), kByName);
    if (!withoutFamily)
        return;
    const auto families =
        store.FamilyRecordset("Select rowid, Students, Family_Amt from Families order by Last "
                              "COLLATE NAMES");
    if (!families)
        return;

    startList(QStringLiteral("Students"));
    BtnStudentSearch->setCaption(QLatin1String(kDesignated));
    ProgressWindow* progress = ProgressWindow::instance();
    progress->setWindowTitle(QStringLiteral("Finding designated student..."));
    progress->bar->setRange(0, 0);
    progress->bar->setValue(0);
    KVB::AppendAccounts(STable, std::move(*withoutFamily));

    // The first member of each family that has members, with the family's balance.
    struct Designated {
        QString member;
        QString balance;
    };
    std::vector<Designated> wanted;
    int familyCount = 0;
    for (families->moveFirst(); !families->eof(); families->moveNext(), ++familyCount) {
        const QString members = families->text(QStringLiteral("Students"));
        if (Records::memberCount(members) > 0)
            wanted.push_back({Records::memberPart(members, 2),
                              Records::moneyCell(families->field(QStringLiteral("Family_Amt")))});
    }
    if (familyCount >= 1)
        progress->bar->setMaximum(familyCount);

    // Every member but the last is read in batches; the rows keep the families' order.
    const qsizetype last = qsizetype(wanted.size()) - 1;
    QStringList batched;
    for (qsizetype i = 0; i < last; ++i)
        batched << wanted[size_t(i)].member;
    std::vector<QStringList> rows(batched.size());
    const std::vector<QString App::*> shown(kRowProperties.begin(), kRowProperties.end());
    qsizetype done = 0;
    const auto step = [&](const KVB::AccountBatch& students, const std::vector<qsizetype>& at) {
        std::vector<int> columns;
        for (QString App::*property : kRowProperties)
            columns.push_back(students.columnOf(property));
        for (size_t i = 0; i < at.size(); ++i) {
            // A family whose first member is no student on file has no one to show.
            if (!students.found(qsizetype(i))) {
                beepTwice();
                continue;
            }
            QStringList values;
            for (const int column : columns)
                values << students.text(qsizetype(i), column);
            rows[size_t(at[i])] = studentRow(values, wanted[size_t(at[i])].balance);
        }
        done += qsizetype(at.size());
        progress->bar->setValue(int(done));
        return !app.quitRequested();
    };
    if (!app.quitRequested())
        store.StudentBatches(batched, shown, step);
    ListModel::Rows designated;
    qsizetype lastFound = -1;
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        if (!rows[size_t(i)].isEmpty()) {
            designated.add(rows[size_t(i)]);
            lastFound = i;
        }
    }
    if (last >= 0 && !app.quitRequested()) {
        if (lastFound >= 0)
            store.GetSingleRecord(batched.at(lastFound), false);
        if (loadStudent(wanted[size_t(last)].member))
            designated.add(currentStudentRow(wanted[size_t(last)].balance));
    }
    if (familyCount >= 1)
        progress->bar->setValue(familyCount);
    KVB::AppendAccounts(STable, std::move(designated));
    Display->setText(QStringLiteral("Designated Students"));
    CountStable();
    Windows::close(progress);
}

// Writes into each family row the class of the family's first member.
void Lists::BevelButton1_Action()
{
    class App& app = App();
    walkRows([this, &app](qint64 row, Progress& progress) {
        if (!sameText(STable->Cell(row, 14), "F"))
            return;
        progress.ProgressBar1->setValue(int(row));
        progress.refreshNow();
        app.RDB->FamilyGet(STable->Cell(row, 0));
        // A family not on file leaves the member list of the family loaded before.
        if (app.FamID.isEmpty() || Records::memberCount(app.FamStudents) <= 0)
            return;
        const QString first = Records::memberPart(app.FamStudents, 2);
        if (!first.isEmpty() && loadStudent(first))
            STable->setCell(row, 4, app.Teacher);
    });
}
