#pragma once

// What the meal and deposit report runs share: the dialog that asks what to do when a write
// of the run fails, the writing of the last report file once the run is over, and what a run
// says when its connection to the database server is lost.

#include "common/Prompt.h"
#include "store/DbConnection.h"

#include <optional>

class KVB;

namespace ReportRuns {

// The dialog of a failed store write: Try Again, Skip where skipping is allowed, and Exit.
Prompt::Question retryDialog(const QString& message, bool skip);

// Writes the last report file of a run that is over (posted, or a trial), whole or not at all,
// owner-only; one that cannot be written is said, naming the report ("Meal", "Deposit"), and
// the run stands.
void saveLastReport(const QString& path, const QStringList& lines, const QString& kind);

// ---- A run whose connection to the database server was lost --------------------------------
// The server undoes a run whose connection is lost before its commit; a commit sent and never
// answered may or may not have been done, and the run's summary row tells which.

// A run's watch on its connection. Once the connection was lost the run stops, rolls back
// once (the server undid it already, but the connection refuses every statement until the run
// ends its transaction), and says at its end what became of it.
class RunLoss {
public:
    // Whether the connection was lost during the run: looked at on the store now, and kept.
    bool lost(const KVB& store);
    // Whether the run's transaction is still to be rolled back: it is open, or it was lost and
    // has not been ended since (true once).
    bool toRollBack(const KVB& store);

private:
    bool m_lost = false;
    bool m_ended = false;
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
// and what to do; `lockMayStay` adds that the posting lock it took may still be set.
void sayLost(const QString& report, bool trial, LostRun what, bool lockMayStay);

} // namespace ReportRuns
