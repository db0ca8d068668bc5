#pragma once

// What the meal and deposit report runs share: the dialog that asks what to do when a write
// of the run fails.

#include "common/Prompt.h"

namespace ReportRuns {

// The dialog of a failed store write: Try Again, Skip where skipping is allowed, and Exit.
Prompt::Question retryDialog(const QString& message, bool skip);

} // namespace ReportRuns
