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
    STable->RemoveRowsWhere(
        [this, column, &value](qint64 row) { return sameText(STable->Cell(row, column), value); });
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
    STable->RemoveRowsWhere([this, limit](qint64 row) {
        return Money::readNumber(STable->Cell(row, col::Balance)) >= limit;
    });
}

void Lists::RemoveEmail(const QString& which)
{
    // One "@" anywhere makes an address, however many the cell holds.
    const bool withEmail = sameText(which, QStringLiteral("True"));
    STable->RemoveRowsWhere([this, withEmail](qint64 row) {
        return STable->Cell(row, col::Email).contains(QLatin1Char('@')) == withEmail;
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
    STable->RemoveRowsWhere([this, school](qint64 row) {
        return Money::readNumber(STable->Cell(row, col::Track)) != school;
    });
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

// Shows in "Bal" the family balance of every listed student who belongs to a family.
void Lists::GetFamilyBal()
{
    class App& app = App();
    bool loaded = false;
    walkRows([this, &app, &loaded](qint64 row, Progress& progress) {
        // A family row's number is no student ID: looking it up as one would show the
        // balance of whatever family that student belongs to.
        if (!sameText(STable->Cell(row, col::Type), QStringLiteral("F"))) {
            app.FamID.clear();
            // Each load's picture would only be replaced by the next one's: the last is read
            // once the walk is done.
            app.RDB->GetSingleRecord(STable->Cell(row, 0), false);
            loaded = true;
            if (!app.quitRequested() && Money::readNumber(app.FamID) > 0) {
                app.RDB->FamilyGet(app.FamID);
                if (!app.FamID.isEmpty())
                    STable->setCell(row, col::Balance, Money::text(Money::toCents(app.FamBalance)));
            }
        }
        progress.ProgressBar1->setValue(int(row + 1));
        progress.refreshNow();
    });
    if (loaded && !app.quitRequested()) {
        app.pict = app.RDB->GetImage(app.ID);
        app.RDB->CheckError(QStringLiteral("GetSingleRecord"), 7);
    }
}
