#pragma once

// What the meal and deposit report runs share: the dialog that asks what to do when a write
// of the run fails, the writing of the last report file once the run is over, and what a run
// says when its connection to the database server is lost.

#include "common/Prompt.h"
#include "store/DbConnection.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

class KVB;

namespace ReportRuns {

// The dialog of a failed store write: Try Again, Skip where skipping is allowed, and Exit.
Prompt::Question retryDialog(const QString& message, bool skip);

// What a run says when an entry of its list was removed or posted since the list was read
// (another station posted the report meanwhile): nothing was posted.
QString staleListText();

// ---- A question a run meets ----------------------------------------------------------------
// A run never asks while its transaction is open: every register of the district would wait
// on the office's box, and the server ends a transaction held too long. What it would ask is
// held: the run goes on to its end (or stops), is undone, lets go of its lock, and asks then;
// the answers say whether it runs again, with what they chose remembered, or is left.
struct HeldQuestion {
    Prompt::Question question;
    // What the answer chooses; false when it leaves the run (nothing of it is posted).
    std::function<bool(Prompt::Choice)> answered;
};
// Asks the held questions in the order they came; false as soon as one leaves the run.
bool askHeld(std::vector<HeldQuestion>& held);

// Writes the last report file of a run that is over (posted, or a trial), whole or not at all,
// owner-only; one that cannot be written is said, naming the report ("Meal", "Deposit"), and
// the run stands.
void saveLastReport(const QString& path, const QStringList& lines, const QString& kind);
// The same of the file's bytes, made by SavedText::lineBytes, one piece after the other.
void saveLastReport(const QString& path, std::initializer_list<QByteArrayView> bytes,
                    const QString& kind);

// What a last report file holds after its fixed lines once the report is printed, so that its
// reprint reads as the printout did: the mark "PRINTED AS", then the texts of the printout's
// headings (each report says which). A file written before these lines existed ends without
// them, and its reprint goes by the fixed lines alone.
QStringList printedAs(const QStringList& texts);
// The heading texts that follow the mark at line `at` (counted from 1), `count` of them;
// nullopt when the file has no mark there.
std::optional<QStringList> printedAsIn(const QStringList& lines, qsizetype at, qsizetype count);
// The date and time a listing's headings show: long date, two blanks, long time.
QString headingMoment(const QDate& day, const QTime& time);
QString headingMoment(const QDateTime& when);

// ---- A run that lost its transaction ------------------------------------------------------
// The server undoes a run whose connection is lost before its commit; a commit sent and never
// answered may or may not have been done, and the run's summary row tells which. The engine
// itself ends the whole transaction on some failures of a single statement (a full disk, an
// I/O error): every statement after it would be committed on its own, so the run must write
// nothing more.

// A run's watch on its transaction. Once the connection was lost, or the engine ended the
// transaction, the run stops and says at its end what became of it. A lost connection is rolled
// back once (the server undid the run already, but the connection refuses every statement
// until the run ends its transaction); a transaction the engine ended has nothing to roll back.
class RunLoss {
public:
    // The run holds its transaction from now on: its begin went through.
    void holding() { m_holding = true; }
    // Whether the run lost its transaction, by the connection or by the engine: looked at on
    // the store now, and kept.
    bool lost(const KVB& store);
    // Whether it was the connection that was lost.
    bool connection() const { return m_connectionLost; }
    // Whether the server answered that another station's writing held the run up past the
    // station's wait (the run's own rollback undid it), rather than going away.
    bool busy() const { return m_busy; }
    // The failed statement after which the engine ended the run's transaction, if it did.
    struct Ended {
        qint64 code = 0;
        QString message;
    };
    const std::optional<Ended>& ended() const { return m_ended; }
    // Whether the run's transaction is still to be rolled back: it is open, or it was lost with
    // the connection and has not been ended since. The run holds no transaction after.
    bool toRollBack(const KVB& store);

private:
    bool m_holding = false;
    bool m_connectionLost = false;
    bool m_busy = false;
    std::optional<Ended> m_ended;
};

// The mark of a run: its summary row, and how many rows like it the run saw before its
// commit, its own among them (-1 when it could not count them).
struct StoredMark {
    QString summary;
    qint64 seen = -1;
};
// Takes the mark inside the run, once its summary row is written.
StoredMark markRun(const QString& summary);

enum class LostRun { NotPosted, Posted, Unknown };
// What became of a run whose connection was lost before its end (`lostBefore`) or at it
// (`atEnd`); nullopt when it was not lost. A commit never answered is looked for by the run's
// mark when `canLook`, else (or when the mark cannot tell) it is Unknown.
std::optional<LostRun> lostRun(bool lostBefore, DbConnection::Lost atEnd, const StoredMark& mark,
                               bool canLook = true);
// Says once what became of the run ("The Meal Report"; a trial is not posted but finished)
// and what to do; `lockMayStay` adds that the posting lock it took may still be set, `busy`
// that another station's writing held it up (the server did not go away).
void sayLost(const QString& report, bool trial, LostRun what, bool lockMayStay, bool busy = false);
// Says once that the engine ended the run's transaction and nothing of the run was posted:
// the run's failure text (none for a trial, which posts nothing), then what happened.
void sayEnded(const QString& failure, const RunLoss::Ended& ended);

} // namespace ReportRuns
