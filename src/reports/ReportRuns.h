#pragma once

// What the meal and deposit report runs share: the dialog that asks what to do when a write
// of the run fails, and the writing of the last report file once the run is over.

#include "common/Prompt.h"

namespace ReportRuns {

// The dialog of a failed store write: Try Again, Skip where skipping is allowed, and Exit.
Prompt::Question retryDialog(const QString& message, bool skip);

// Writes the last report file of a run that is over (posted, or a trial), whole or not at all,
// owner-only; one that cannot be written is said, naming the report ("Meal", "Deposit"), and
// the run stands.
void saveLastReport(const QString& path, const QStringList& lines, const QString& kind);

} // namespace ReportRuns
