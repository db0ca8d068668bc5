#pragma once

// A write that fails because the disk is full is said as such: which disk, holding which
// folder, and how much room it has left, so an office knows what to clear.

#include <QString>

namespace DiskRoom {

// Whether a failed write into `folder` came of a full disk: the system's error number says
// so (no space, the account's quota spent, or a file grown to the largest size allowed), or
// the disk has next to no room left.
bool full(const QString& folder, int errorCode = 0);

// The words for it: "The disk that holds the Documents folder /home/office/Documents (the
// disk mounted at /home) is full: 0 bytes free of 20 GB. ..."; `what` names the folder's use.
QString fullWords(const QString& folder, const QString& what, int errorCode = 0);

// fullWords when the failure came of a full disk, else empty.
QString wordsIfFull(const QString& folder, int errorCode, const QString& what);

} // namespace DiskRoom
