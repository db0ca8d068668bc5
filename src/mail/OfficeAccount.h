#pragma once

// The school's SMTP account as the office's mail windows send through it: the mail settings
// of App, always encrypted (TLS from the first byte on port 465, else STARTTLS required before
// any login), checked against the installation's certificate authorities, with time-outs.

#include "mail/UploadCURL.h"

namespace OfficeAccount {

inline constexpr qint64 kConnectTimeout = 5;

// `secure`: the settings' secure switch as the window takes it (some windows always ask).
SmtpAccount make(bool secure, qint64 responseTimeout = 60);

} // namespace OfficeAccount
