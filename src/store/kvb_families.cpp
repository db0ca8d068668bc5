// Family accounts: the record exchange with App's current-family properties, counts, lists
// and siblings, the member lists, and the renumbering of accounts.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/TextCut.h"
#include "store/PropertyTexts.h"
#include "store/Records.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <algorithm>

namespace {

// The progress window of the family number re-index.
class ReindexProgress {
public:
    // The window belongs to this object, so whichever return ends syncronizeFamilyID also releases
    // the progress window.
    ReindexProgress() : m_window(StoreNotices::ownProgress(QStringLiteral("Progress"))) {}
    void start(const QString& text, int maximum)
    {
        m_window->setStep(text);
        // A maximum below 1 is raised to 1. The re-index first calls start with 0, before the
        // families are counted, and calls it again with the real count.
        m_window->setMaximum(std::max(maximum, 1));
        m_window->setValue(0);
    }
    void step(int value)
    {
        m_window->setValue(value);
        // The re-index does its work in one long call, so the new value is drawn here at once and
        // does not wait for the caller to get back to its event loop.
        m_window->refreshNow();
    }

private:
    std::unique_ptr<StoreNotices::Progress> m_window;
};

// The columns a family load copies into App, each with the check step that comes before it.
struct FamilyColumn {
    const char* column;
    QString App::*property;
    // 0 means no check. Another number is the step that FamilyGet passes to CheckError just before
    // it copies this column.
    qint64 checkBefore;
};
// The row order is part of the contract: FamilySave pairs row i with opened[i], and familyProperty
// hands out a property by row number. A new column needs a row here and a matching
// kFamilyColumnCount, and FamilySave will then write it unless it is added to the names skipped
// there.
const FamilyColumn kFamilyCopies[] = {
    {"Address", &App::FamAddress, 1}, {"Family_Amt", &App::FamBalance, 0},
    {"City", &App::FamCity, 0},       {"Email", &App::FamEmail, 0},
    {"First", &App::FamFirst, 0},     {"FamilyID", &App::FamID, 0},
    {"Last", &App::FamLast, 2},       {"Note", &App::FamNote, 0},
    {"Phone", &App::FamPhone, 0},     {"State", &App::FamState, 0},
    {"Status", &App::FamStatus, 0},   {"Students", &App::FamStudents, 3},
    {"Zip", &App::FamZip, 0},         {"Dep_Total", &App::FamDepTotal, 0},
    {"FamilyPIN", &App::FamPIN, 0},
};
static_assert(std::size(kFamilyCopies) == KVB::kFamilyColumnCount);
} // namespace

// ---- Record exchange ----------------------------------------------------------------------

void KVB::FamilyGet(const QString& familyID)
{
    ServerConnectCheck();
    // The word class is needed because a function named App shares the name with the class; plain
    // App here would mean the function.
    class App& app = App();
    const QString location = QStringLiteral("FamilyGet");
    const QString failure =
        Records::accessFailure(QStringLiteral("FamilyGet."), QStringLiteral(" "),
                               QStringLiteral("family"), familyID, true);
    const auto rows = isOpen() ? RBData->select(QStringLiteral("Select rowid, * from Families "
                                                               "where FamilyID = ?"),
                                                {familyID})
                               : nullptr;
    if (!rows) {
        Records::endRun(failure);
        return;
    }
    // An unknown family clears FamID alone. The other family properties keep what they held
    // before, so a caller has to look at FamID to tell that nothing was loaded.
    if (rows->rowCount() == 0) {
        app.FamID.clear();
        StoreNotices::beep();
        StoreNotices::beep();
        CheckError(location, 4);
        return;
    }
    for (const FamilyColumn& copy : kFamilyCopies) {
        if (copy.checkBefore)
            CheckError(location, copy.checkBefore);
        const QString name = QString::fromLatin1(copy.column);
        // Columns are found by name, since the select is rowid followed by whatever order the
        // table has. A missing column ends the load halfway: the properties of the rows above it
        // in kFamilyCopies have already been replaced.
        if (rows->columnIndex(name) < 0) {
            Records::endRun(failure);
            return;
        }
        // Copies the text through the member pointer, so one loop serves all the properties in the
        // table.
        app.*copy.property = rows->text(name);
    }
    CheckError(location, 4);
}

std::optional<KVB::AccountBatch> KVB::FamilyBatch(const QStringList& ids,
                                                  const std::vector<QString App::*>& only,
                                                  BatchForm form)
{
    ServerConnectCheck();
    std::vector<BatchColumn> columns;
    for (const FamilyColumn& c : kFamilyCopies) {
        // An empty `only` asks for all the family columns. Otherwise the columns still come in the
        // order of kFamilyCopies, whatever the order in `only`, and a property that is not in the
        // table is passed over without a message.
        if (only.empty() || std::find(only.begin(), only.end(), c.property) != only.end())
            columns.push_back({QString::fromLatin1(c.column), c.property, false});
    }
    auto batch = readBatch(QStringLiteral("Families"), QStringLiteral("FamilyID"), ids, columns,
                           only.empty() && form == BatchForm::Values, form);
    if (!batch) {
        // The message names the first ID of the batch; value(0) gives an empty text for an empty
        // list, where at(0) would be out of range.
        Records::endRun(Records::accessFailure(QStringLiteral("FamilyGet."), QStringLiteral(" "),
                                               QStringLiteral("family"), ids.value(0), true));
        return std::nullopt;
    }
    return batch;
}

KVB::FamilyTexts KVB::CurrentFamily()
{
    // Reads App's properties, not the store. The texts follow the rows of kFamilyCopies, the same
    // numbering by which FamilySave reads `opened`.
    return PropertyTexts::take(kFamilyCopies);
}

void KVB::SetCurrentFamily(const FamilyTexts& texts)
{
    // The counterpart of CurrentFamily: texts taken there can be put back after other work has
    // used App's family properties. Nothing is written to the store.
    PropertyTexts::put(kFamilyCopies, texts);
}

QString App::*KVB::familyProperty(size_t column)
{
    // The number is a row of kFamilyCopies: 0 gives FamAddress, 14 gives FamPIN, and 15 or more
    // gives a null member pointer, which the caller must test before using it.
    return column < kFamilyColumnCount ? kFamilyCopies[column].property : nullptr;
}

// Saves App's family properties over the stored row, with `opened` as the texts the edit began
// from. Saved means committed; Missing means there is no such family; Stale comes from
// writeOpenedRow and leaves the transaction uncommitted. App must still hold the family named by
// familyID, because the values come from there and not from the arguments.
KVB::FiguresSaved KVB::FamilySave(const QString& familyID, const FamilyTexts& opened,
                                  const std::vector<QString App::*>& edited,
                                  std::vector<ChangedMeanwhile>* changed)
{
    ServerConnectCheck();
    const class App& app = App();
    const QString location = QStringLiteral("FamilySave");
    const QString failure =
        Records::accessFailure(QStringLiteral("FamilySave."), QStringLiteral("  "),
                               QStringLiteral("family"), familyID, false);
    if (!isOpen()) {
        Records::endRun(failure);
        return FiguresSaved::Failed;
    }
    // Read and written under the write lock: nothing stored elsewhere comes between.
    StoreTransaction transaction(RBData.get(), location);
    if (!transaction.begun()) {
        CheckError(location, 1);
        return FiguresSaved::Failed;
    }
    const auto rows = RBData->select(QStringLiteral("Select rowid, * from Families "
                                                    "where FamilyID = ?"),
                                     {familyID});
    CheckError(location, 1);
    if (!rows) {
        Records::endRun(failure);
        return FiguresSaved::Failed;
    }
    // Only a family that exists is saved; none is made here.
    if (rows->rowCount() == 0)
        return FiguresSaved::Missing;
    // Several checks in a row do not give several messages: failure() keeps the report of the
    // first step that met a failure, and say() passes over one that was already said.
    CheckError(location, 2);
    CheckError(location, 3);
    CheckError(location, 4);
    // A value as the save stores it: the status upper-cased, the PIN without blanks.
    const auto asSaved = [](const QString& column, QString value) {
        // For example a status "a" is stored as "A" and a PIN "12 34" as "1234"; the other columns
        // go through unchanged.
        if (column == QLatin1String("Status"))
            return value.toUpper();
        if (column == QLatin1String("FamilyPIN"))
            value.remove(QLatin1Char(' '));
        return value;
    };
    std::vector<OpenedColumn> columns;
    for (size_t i = 0; i < kFamilyColumnCount; ++i) {
        const FamilyColumn& c = kFamilyCopies[i];
        const QString name = QString::fromLatin1(c.column);
        // The balance and the deposit total belong to the posting, and the note has no editor:
        // what was loaded may be stale or another family's, so the stored values stay.
        if (name == QLatin1String("Family_Amt") || name == QLatin1String("Dep_Total") ||
            name == QLatin1String("Note"))
            continue;
        // The index i counts the skipped columns too, so opened[i] is still the text of this same
        // column. Counting by columns.size() would pair City, row 2, with the opened balance in
        // row 1.
        columns.push_back({name, c.property, asSaved(name, app.*c.property), opened[i]});
    }
    const FiguresSaved saved =
        writeOpenedRow(QStringLiteral("Families"), *rows, columns, edited, asSaved, changed);
    if (saved == FiguresSaved::Stale)
        return saved;
    const bool written = saved == FiguresSaved::Saved;
    CheckError(location, 1);
    CheckError(location, 2);
    CheckError(location, 5);
    // The commit is tried only when the row was written; a failed write returns Failed with the
    // transaction left uncommitted.
    return written && transaction.commit() ? FiguresSaved::Saved : FiguresSaved::Failed;
}

// Inserts a family from App's properties, so FamID must already hold the new number. The return
// value tells whether the insert went through, and is false when the store is closed.
bool KVB::FamilyAdd()
{
    ServerConnectCheck();
    const class App& app = App();
    const QString location = QStringLiteral("FamilyAdd");
    CheckError(location, 0);
    CheckError(location, 10);
    CheckError(location, 30);
    bool added = false;
    if (isOpen()) {
        // Family_Amt is not in this list, so the loaded FamBalance of another family cannot get
        // into the new row; Dep_Total is given as an empty text for the same effect.
        added = RBData->insertRecord(
            QStringLiteral("Families"),
            {{QStringLiteral("Address"), TextCut::left(app.FamAddress, 34)},
             {QStringLiteral("City"), app.FamCity},
             {QStringLiteral("First"), TextCut::left(app.FamFirst, 19)},
             {QStringLiteral("FamilyID"), Money::clampedRead(app.FamID)},
             {QStringLiteral("Last"), TextCut::left(app.FamLast, 19)},
             {QStringLiteral("Phone"), app.FamPhone},
             {QStringLiteral("Note"), app.FamNote},
             {QStringLiteral("State"), app.FamState},
             {QStringLiteral("Status"), app.FamStatus},
             {QStringLiteral("Email"), app.FamEmail},
             {QStringLiteral("Students"), app.FamStudents},
             {QStringLiteral("Zip"), app.FamZip},
             {QStringLiteral("Dep_Total"), QString()},
             {QStringLiteral("FamilyPIN"), app.FamPIN}});
    }
    CheckError(location, 99);
    CheckError(location, 100);
    return added;
}

bool KVB::FamilyDelete(const QString& familyID)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // Inside a caller's transaction this delete joins it, and the caller decides on commit or
    // rollback. Otherwise writeAsOne opens one of its own. The statement names Families alone:
    // members' FamilyID is a matter for FamSetToZero, one student at a time.
    return writeAsOne(QStringLiteral("FamilyDelete"), 1, [&] {
        const bool deleted =
            RBData->execute(QStringLiteral("Delete from Families where FamilyID = ?"), {familyID});
        CheckError(QStringLiteral("FamilyDelete"), 1);
        return deleted;
    });
}

bool KVB::FamSetToZero(const QString& studentID)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // Detaches the student's side only; the Students list in the family row still names the
    // student afterwards.
    return writeAsOne(QStringLiteral("FamSetToZero"), 1, [&] {
        const bool detached = RBData->execute(
            QStringLiteral("Update Students set FamilyID = 0 where ID = ?"), {studentID});
        // Reported, since a caller's deletion rolls back on it.
        CheckError(QStringLiteral("FamSetToZero"), 1);
        return detached;
    });
}

// Writes the family number into a student's row. With withAddress the address, phone and e-mail
// come from App's current family, not from familyID, so the caller must have that same family
// loaded. A student ID that reads as 0 or less is refused without a message.
bool KVB::FamilyStampMember(const QString& studentID, const QString& familyID, bool withAddress)
{
    ServerConnectCheck();
    const class App& app = App();
    if (!isOpen() || Money::readNumber(studentID) <= 0)
        return false;
    const bool written =
        withAddress
            ? RBData->execute(QStringLiteral("Update Students set FamilyID = ?, Address = ?, "
                                             "City = ?, State = ?, Zip = ?, Phone = ?, "
                                             "Marked = ? where ID = ?"),
                              {familyID, app.FamAddress, app.FamCity, app.FamState, app.FamZip,
                               app.FamPhone, app.FamEmail, studentID})
            : RBData->execute(QStringLiteral("Update Students set FamilyID = ? where ID = ?"),
                              {familyID, studentID});
    CheckError(QStringLiteral("FamilyStampMember"), 1);
    return written;
}

// Reads the balance as stored at this moment, not App's FamBalance, which may be older. An empty
// result covers a closed store, a failed read and an unknown family, so it must not be taken for a
// balance of zero.
std::optional<Money::Cents> KVB::FamilyBalanceNow(const QString& familyID)
{
    ServerConnectCheck();
    if (!isOpen())
        return std::nullopt;
    const auto rows = RBData->select(
        QStringLiteral("Select Family_Amt from Families where FamilyID = ?"), {familyID});
    CheckError(QStringLiteral("FamilyBalance"), 1);
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    return Money::toCents(rows->text(0));
}

// ---- Counts, lists and siblings ---------------------------------------------------------

qint64 KVB::FamilyCount(const SqlQuery& query)
{
    ServerConnectCheck();
    const auto rows = selectReading(query);
    // Counts the rows that come back, so the query must select the families themselves; a "Select
    // count(*)" would give 1 whatever the number. A failed read gives 0 as well.
    const qint64 count = rows ? rows->rowCount() : 0;
    CheckError(QStringLiteral("countFamilyCursor"), 1);
    return count;
}

std::unique_ptr<RecordSet> KVB::FamilyRecordset(const SqlQuery& query)
{
    ServerConnectCheck();
    auto rows = selectReading(query);
    CheckError(QStringLiteral("FamilyDisplay"), 1);
    // May be null after a failed read, which has been reported by then; callers test the pointer
    // before they use it.
    return rows;
}

// Gives the ID and the name in one text, such as "123 Ann Smith". An unknown ID, a failed read and
// a closed store all end in two beeps and an empty text.
QString KVB::GetSibling(const QString& studentID)
{
    ServerConnectCheck();
    const auto rows = isOpen() ? RBData->select(QStringLiteral("Select First, Last from "
                                                               "Students where ID = ?"),
                                                {studentID})
                               : nullptr;
    if (rows && rows->rowCount() > 0) {
        CheckError(QStringLiteral("GetSibling"), 6);
        return studentID + QLatin1Char(' ') + rows->text(QStringLiteral("First")) +
               QLatin1Char(' ') + rows->text(QStringLiteral("Last"));
    }
    StoreNotices::beep();
    StoreNotices::beep();
    return {};
}

// ---- Member lists and renumbering ---------------------------------------------------------

void KVB::syncronizeFamilyID()
{
    // Rebuilds the links between families and students from the families' member lists, in three
    // stages: all students are set to family 0, each listed student who exists is saved with the
    // family's number, and then the lists are rewritten without the students who do not exist.
    // Families numbered 0 or below are left out.
    ServerConnectCheck();
    class App& app = App();
    if (!isOpen())
        return;
    const QString location = QStringLiteral("SyncFamilyID");
    ReindexProgress progress;
    // The whole re-index or none of it: a run that stops leaves every family number as it was.
    StoreTransaction transaction(RBData.get(), QStringLiteral("SyncFamilyID"));
    if (!transaction.begun() ||
        !RBData->execute(QStringLiteral("UPDATE Students SET FamilyID = '0'"))) {
        CheckError(location, 1);
        return;
    }
    progress.start(QStringLiteral("Resaving Family IDs in Student Accounts..."), 0);
    const qint64 families =
        FamilyCount(QStringLiteral("Select rowid,  FamilyID from Families where FamilyID > 0"));
    if (families < 1) {
        if (!transaction.commit())
            CheckError(location, 11);
        return;
    }
    progress.start(QStringLiteral("Resaving Family IDs in Student Accounts..."), int(families));
    const auto rows = RBData->select(
        QStringLiteral("Select rowid,  FamilyID, students from Families where FamilyID > 0"));
    if (!rows) {
        CheckError(location, 11);
        return;
    }
    // The lists are copied out first, because the loops below load and save other records while
    // they go. Both loops work from these copies, so the second starts from the lists as they were
    // read here.
    std::vector<std::pair<QString, QString>> work;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        work.emplace_back(rows->text(QStringLiteral("FamilyID")),
                          rows->text(QStringLiteral("Students")));

    // Asks the store once for each member in each of the two loops. The ID is bound as a value, so
    // odd text in a list cannot change the statement.
    const auto exists = [this](const QString& id) {
        return CountStudentCursor(SqlQuery(
                   QStringLiteral("Select rowid, ID from Students where ID = ?"), {id})) > 0;
    };

    for (size_t p = 0; p < work.size(); ++p) {
        const auto& [family, list] = work[p];
        const int members = Records::memberCount(list);
        // Members sit in parts 2 to members + 1: with two members, i takes 2 and 3.
        for (int i = 2; i <= members + 1; ++i) {
            const QString member = Records::memberPart(list, i);
            if (member.isEmpty() || !exists(member))
                continue;
            GetSingleRecord(member);
            if (app.quitRequested())
                return;
            // Set after GetSingleRecord, so that the load cannot replace it, and before
            // SaveOpenRecord, which is to store it. A student listed by two families therefore
            // ends with the one that comes later in `work`. App's earlier FamID is not put back at
            // the end.
            app.FamID = family;
            if (!SaveOpenRecord(member))
                return;
        }
        progress.step(int(p + 1));
    }

    for (size_t p = 0; p < work.size(); ++p) {
        const QString& family = work[p].first;
        QString list = work[p].second;
        const int members = Records::memberCount(list);
        for (int i = 2; i <= members + 1; ++i) {
            const QString member = Records::memberPart(list, i);
            // The member is blanked and not cut out, because the loop goes on reading this same
            // list by position with a count taken before it began; rebuildMembers makes the final
            // list once the loop is over.
            if (!member.isEmpty() && !exists(member))
                list = Records::blankMember(list, member);
        }
        if (!RBData->execute(QStringLiteral("Update Families set Students = ? where FamilyID = ?"),
                             {Records::rebuildMembers(list), family})) {
            CheckError(location, 10);
            return;
        }
        // The second loop counts from 1 again against the same maximum, so the bar runs through
        // twice.
        progress.step(int(p + 1));
    }
    if (!transaction.commit())
        CheckError(location, 11);
}

bool KVB::ChangeHistoryID(const QString& oldID, const QString& newID)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // Checked before the transaction starts, so a wrong number costs nothing but the message. Both
    // numbers must pass.
    if (!Records::isWholeNumber(oldID) || !Records::isWholeNumber(newID)) {
        StoreNotices::message(QStringLiteral("Check IDs and try again."));
        return false;
    }
    // History, pending entries, the photo and the account move to the new number together:
    // a photo left behind would show on whichever account is given the old number next.
    StoreTransaction transaction(RBData.get(), QStringLiteral("ChangeHistoryID"));
    // Each text is paired with the location that a failure of its step is reported under; the
    // pairs at 0 and 3 also serve for a failed start and a failed commit.
    const std::pair<QString, QString> steps[] = {
        {QStringLiteral("Update History set HistoryID = ? where HistoryID = ?"),
         QStringLiteral("Changing history ID failed")},
        {QStringLiteral("Update Meal set MealID = ? where MealID = ?"),
         QStringLiteral("Changing MealID failed")},
        {QStringLiteral("Update Pictures set PictureID = ? where PictureID = ?"),
         QStringLiteral("Changing PictureID failed")},
        {QStringLiteral("Update Students set ID = ? where ID = ?"),
         QStringLiteral("Changing StudentID failed")},
    };
    if (!transaction.begun()) {
        CheckError(steps[0].second, 1);
        return false;
    }
    for (const auto& [statement, location] : steps) {
        // The new number is bound first because it stands in the set clause. Changing 12 to 40
        // sets HistoryID to 40 where it is 12; swapped, it would renumber the wrong account.
        if (!RBData->execute(statement, {newID, oldID})) {
            CheckError(location, 1);
            return false;
        }
    }
    if (!transaction.commit()) {
        CheckError(steps[3].second, 1);
        return false;
    }
    // Dropped only after the commit, so a failed change keeps the entry. Left in place, it would
    // be found by whichever account is given the old number later.
    m_loadedPosting.erase(oldID);
    return true;
}

bool KVB::changeStudentIDinFamily(const QString& oldID, const QString& newID,
                                  const QString& familyID)
{
    ServerConnectCheck();
    class App& app = App();
    if (!isOpen())
        return false;
    const QString location = QStringLiteral("Change Student ID In Family");
    const auto rows = RBData->select(
        QStringLiteral("Select rowid, Students from Families where FamilyID = ?"), {familyID});
    if (!rows) {
        CheckError(location, 1);
        return false;
    }
    // An account without a family has no list to change. That counts as success, or
    // ChangeAccountID would give up the whole renumbering.
    if (rows->rowCount() == 0)
        return true;
    // Overwrites App's current member list, even when the list turns out not to hold the ID and
    // nothing is written.
    app.FamStudents = rows->text(QStringLiteral("Students"));
    // The colons on both sides make it a match of the whole ID: 12 is found in ":12:34:" but not
    // in ":123:34:".
    if (!app.FamStudents.contains(QLatin1Char(':') + oldID + QLatin1Char(':'))) {
        StoreNotices::message(
            QStringLiteral("The family record did not contain a student with that "
                           "ID. Please check to family record to see that the "
                           "student you changed is properly linked."));
        // The user is told, but the result is still true, so the account's new number stands
        // although the family list was not changed.
        return true;
    }
    app.FamStudents = Records::replaceMember(app.FamStudents, oldID, newID);
    // field(0) is the rowid, the first column selected above, so exactly the row that was read is
    // updated.
    if (!RBData->execute(QStringLiteral("Update Families set Students = ? where rowid = ?"),
                         {app.FamStudents, rows->field(0)})) {
        CheckError(location, 1);
        return false;
    }
    return true;
}

bool KVB::ChangeAccountID(const QString& oldID, const QString& newID)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // The account's own family, as stored now: not whichever family was loaded last.
    const auto account =
        RBData->select(QStringLiteral("Select FamilyID from Students where ID = ?"), {oldID});
    if (!account) {
        CheckError(QStringLiteral("Change Student ID In Family"), 1);
        return false;
    }
    const QString family =
        account->rowCount() > 0 ? account->text(QStringLiteral("FamilyID")) : QString();
    StoreTransaction transaction(RBData.get(), QStringLiteral("ChangeAccountID"));
    if (!transaction.begun()) {
        CheckError(QStringLiteral("Changing history ID failed"), 1);
        return false;
    }
    // ChangeHistoryID begins and commits a StoreTransaction of its own within this one, and the
    // family list is changed after that. This outer transaction ties the two together: if the list
    // cannot be written, it is left uncommitted and the new number does not stay either.
    if (!ChangeHistoryID(oldID, newID) || !changeStudentIDinFamily(oldID, newID, family))
        return false;
    if (!transaction.commit()) {
        CheckError(QStringLiteral("Change Student ID In Family"), 2);
        return false;
    }
    return true;
}

// Replaces a family's balance only if it is still the one the caller loaded. With `loaded` at
// 50.00 and 80.00 in the store after a posting of 30.00, nothing is written, the result is Stale
// and *stored holds the 80.00. Failures are reported under the name FamilySave.
KVB::BalanceWrite KVB::FamilyBalanceSave(const QString& familyID, const QString& loaded,
                                         const QString& balance, bool history, QString* stored)
{
    ServerConnectCheck();
    if (!isOpen())
        return BalanceWrite::Failed;
    const QString location = QStringLiteral("FamilySave");
    StoreTransaction transaction(RBData.get(), QStringLiteral("FamilyBalanceSave"));
    // A start that failed leaves rows null too, so both failures go through the one report at step
    // 1.
    const auto rows = transaction.begun()
                          ? RBData->select(QStringLiteral("Select rowid, Family_Amt from "
                                                          "Families where FamilyID = ?"),
                                           {familyID})
                          : nullptr;
    if (!rows) {
        CheckError(location, 1);
        return BalanceWrite::Failed;
    }
    if (rows->rowCount() == 0)
        return BalanceWrite::Missing;
    const QString now = rows->text(QStringLiteral("Family_Amt"));
    // Filled before the comparison, so the caller has the current balance to show on Stale. After
    // Written it holds the balance that was replaced; on Missing, and on a failure before this
    // point, it is not touched.
    if (stored)
        *stored = now;
    // A posting since the look-up changed the balance: overwriting it would lose that money.
    if (Money::toCents(now) != Money::toCents(loaded))
        return BalanceWrite::Stale;
    if (!RBData->execute(QStringLiteral("Update Families set Family_Amt = ? where rowid = ?"),
                         {balance, rows->field(0)})) {
        CheckError(location, 2);
        return BalanceWrite::Failed;
    }
    // The history row goes into the same transaction as the balance: if it cannot be added, the
    // return leaves the new balance uncommitted, so no change of balance is kept without its
    // entry.
    if (history && !AddHistoryRecord(familyID, QString(), QStringLiteral("CFB"), balance, balance,
                                     SaveDate(), QString(), QString(), 0, QString()))
        return BalanceWrite::Failed;
    if (!transaction.commit()) {
        CheckError(location, 5);
        return BalanceWrite::Failed;
    }
    return BalanceWrite::Written;
}
