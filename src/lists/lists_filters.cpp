// The List Wizard's row filters and family balances. They change the current list only:
// removed rows leave the list, never the store.

#include "lists/Lists.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/Windows.h"
#include "lists/ListColumns.h"
#include "store/KVB.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

namespace col = ListColumns;
using ListColumns::sameText;

// The Remove menu's status rows, positions 0 to 6.
const char* const kStatusCodes[] = {"F", "R", "R2", "P1", "P2", "P3", "A"};
// The Remove menu's first track row; tracks 1 to 6 follow in order.
constexpr qint64 kFirstTrackRow = 19;

} // namespace

void Lists::BtnRemove_Open()
{
    BtnRemove->AddRows({"Free Accounts", "Reduced Accounts", "Reduced 2 Accounts", "Pay 1 Accounts",
                        "Pay 2 Accounts", "Pay 3 Accounts", "Adult Account", "-", "Balance>=20",
                        "Balance>=10", "Balance>=5", "Balance>=0", "Balance>=-5", "Balance>=-10",
                        "Balance>=-20", "-", "Accounts with email", "Accounts without email", "-"});
    for (int track = 1; track <= 6; ++track)
        BtnRemove->AddRow(App().Tracks[size_t(track)]);
}

void Lists::BtnRemove_Action(qint64 position, const QString& text)
{
    // Balance and e-mail rows act by their text, status and track rows by their place: a
    // track named like a balance row does both.
    static const char* const balances[] = {"Balance>=20", "Balance>=10", "Balance>=5",
                                           "Balance>=0",  "Balance>=-5", "Balance>=-10",
                                           "Balance>=-20"};
    bool acted = false;
    for (const char* balance : balances) {
        if (!acted && sameText(text, QLatin1String(balance))) {
            RemoveBalance(text.mid(int(std::strlen("Balance"))));
            acted = true;
        }
    }
    if (!acted && sameText(text, QStringLiteral("Accounts with email")))
        RemoveEmail(QStringLiteral("True"));
    else if (!acted && sameText(text, QStringLiteral("Accounts without email")))
        RemoveEmail(QStringLiteral("False"));

    if (position >= 0 && position < qint64(std::size(kStatusCodes)))
        RemoveRow(col::Status, QLatin1String(kStatusCodes[position]));
    else if (position >= kFirstTrackRow && position < kFirstTrackRow + 6)
        RemoveRow(col::Track, QString::number(position - kFirstTrackRow + 1));
    BtnRemove->setCaption(QStringLiteral("Remove"));
    CountStable();
}

void Lists::RemoveRow(qint64 column, const QString& value)
{
    STable->RemoveRowsWhere(column, [&value](QStringView cell) {
        return cell.compare(value, Qt::CaseInsensitive) == 0;
    });
}

void Lists::RemoveBalance(const QString& threshold)
{
    static const std::pair<const char*, double> thresholds[] = {
        {">=20", 20}, {">=10", 10},   {">=5", 5},    {">=0", 0},
        {">=-5", -5}, {">=-10", -10}, {">=-20", -20}};
    const auto found =
        std::find_if(std::begin(thresholds), std::end(thresholds), [&threshold](const auto& t) {
            return sameText(threshold, QLatin1String(t.first));
        });
    if (found == std::end(thresholds)) {
        Prompt::message(QStringLiteral("Unable to remove rows"));
        return;
    }
    const double limit = found->second;
    STable->RemoveRowsWhere(col::Balance,
                            [limit](QStringView cell) { return Money::readNumber(cell) >= limit; });
}

void Lists::RemoveEmail(const QString& which)
{
    // One "@" anywhere makes an address, however many the cell holds.
    const bool withEmail = sameText(which, QStringLiteral("True"));
    STable->RemoveRowsWhere(col::Email, [withEmail](QStringView cell) {
        return cell.contains(QLatin1Char('@')) == withEmail;
    });
}

void Lists::BevelButton3_Action()
{
    STable->RemoveRowsWhere(
        [this](qint64 row) { return STable->RowSelected(row); });
    CountStable();
}

void Lists::BtnMySchool_Action()
{
    const double school = double(App().ActLike);
    STable->RemoveRowsWhere(
        col::Track, [school](QStringView cell) { return Money::readNumber(cell) != school; });
    CountStable();
}

void Lists::BevelButton2_Action()
{
    STable->DeleteAllRows();
    ResetFields();
    ReportType->setCurrentIndex(ReportType->count() > 0 ? 0 : -1);
    BtnStudentSearch->setCaption(QStringLiteral("Select Student Search"));
    BtnFamilySearch->setCaption(QStringLiteral("Select Family Search"));
    Display->setText(QString());
    update();
    CountStable();
}

void Lists::BtnAddFamilyBalance_Action()
{
    GetFamilyBal();
}

void Lists::walkRows(const std::function<void(qint64 row, Progress& progress)>& step)
{
    class App& app = App();
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setMaximum(int(STable->ListCount()));
    progress->ProgressBar1->setVisible(true);
    for (qint64 row = 0; row < STable->ListCount() && !app.quitRequested(); ++row)
        step(row, *progress);
    progress->hide();
    Windows::close(progress);
}

// Shows in "Bal" the family balance of every listed student who belongs to a family. The
// accounts and their families are read a batch at a time; the last student row is loaded on
// its own, after the last student and family found before it, so that App ends as loading
// every row in turn would leave it.
void Lists::GetFamilyBal()
{
    class App& app = App();
    KVB& store = *app.RDB;
    Progress* progress = Progress::instance();
    const qint64 count = STable->ListCount();
    progress->ProgressBar1->setMaximum(int(count));
    progress->ProgressBar1->setVisible(true);

    // A family row's number is no student ID: looking it up as one would show the balance of
    // whatever family that student belongs to.
    std::vector<int> rows;
    QStringList ids;
    for (qint64 row = 0; row < count; ++row) {
        if (!sameText(STable->Cell(row, col::Type), QStringLiteral("F"))) {
            rows.push_back(int(row));
            ids << STable->Cell(row, col::ID);
        }
    }
    std::vector<std::pair<int, QString>> balances;
    // Of the rows read in batches, the last (in list order) whose student, and whose family,
    // was found.
    qsizetype lastStudent = -1;
    qsizetype lastFamily = -1;
    QString lastFamilyID;
    qsizetype done = 0;
    const auto step = [&](const KVB::AccountBatch& accounts, const std::vector<qsizetype>& at) {
        const int famIDColumn = accounts.columnOf(&App::FamID);
        // Each family of the batch is read once, however many of its members are listed.
        QStringList familyIDs;
        QHash<QString, qsizetype> listed;
        std::vector<qsizetype> familyOf(at.size(), -1);
        for (size_t i = 0; i < at.size(); ++i) {
            const QString famID = accounts.text(qsizetype(i), famIDColumn);
            if (!accounts.found(qsizetype(i)) || Money::readNumber(famID) <= 0)
                continue;
            const auto known = listed.constFind(famID);
            familyOf[i] = known != listed.constEnd() ? *known : familyIDs.size();
            if (known == listed.constEnd()) {
                listed.insert(famID, familyIDs.size());
                familyIDs << famID;
            }
        }
        const auto families = store.FamilyBatch(familyIDs, {&App::FamBalance});
        if (!families)
            return false;
        const int balanceColumn = families->columnOf(&App::FamBalance);
        for (size_t i = 0; i < at.size(); ++i) {
            const bool found = accounts.found(qsizetype(i));
            const qsizetype f = familyOf[i];
            // A load that finds nothing beeps twice.
            if (!found || (f >= 0 && !families->found(f))) {
                Prompt::beep();
                Prompt::beep();
            }
            if (found)
                lastStudent = std::max(lastStudent, at[i]);
            if (f < 0 || !families->found(f))
                continue;
            if (at[i] > lastFamily) {
                lastFamily = at[i];
                lastFamilyID = familyIDs.at(f);
            }
            balances.emplace_back(rows[size_t(at[i])],
                                  Money::text(Money::toCents(families->text(f, balanceColumn))));
        }
        done += qsizetype(at.size());
        progress->ProgressBar1->setValue(int(done));
        progress->refreshNow();
        return !app.quitRequested();
    };
    // Every student row but the last is read in batches; the last is loaded on its own.
    if (!app.quitRequested())
        store.StudentBatches(ids.mid(0, std::max<qsizetype>(ids.size() - 1, 0)), {&App::FamID},
                             step);
    const bool walked = !ids.isEmpty() && !app.quitRequested();
    if (walked) {
        if (lastStudent >= 0)
            store.GetSingleRecord(ids.at(lastStudent), false);
        if (lastFamily >= 0)
            store.FamilyGet(lastFamilyID);
        const int row = rows.back();
        app.FamID.clear();
        // Each load's picture would only be replaced by the next one's: the last is read
        // once the walk is done.
        store.GetSingleRecord(ids.last(), false);
        if (!app.quitRequested() && Money::readNumber(app.FamID) > 0) {
            store.FamilyGet(app.FamID);
            if (!app.FamID.isEmpty())
                balances.emplace_back(row, Money::text(Money::toCents(app.FamBalance)));
        }
    }
    STable->setCells(col::Balance, balances);
    progress->ProgressBar1->setValue(int(count));
    progress->refreshNow();
    progress->hide();
    Windows::close(progress);
    if (walked && !app.quitRequested()) {
        app.pict = store.GetImage(app.ID);
        store.CheckError(QStringLiteral("GetSingleRecord"), 7);
    }
}
