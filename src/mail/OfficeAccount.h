#pragma once

// The school's SMTP account as the office's mail windows send through it: the mail settings
// of App read as SmtpAccount::fromSettings reads them (host, optional ":port", always
// encrypted: TLS from the first byte on port 465, else STARTTLS required before any login),
// checked against the installation's certificate authorities, with time-outs.

#include "mail/UploadCURL.h"

namespace OfficeAccount {

inline constexpr qint64 kConnectTimeout = 5;

SmtpAccount make(qint64 responseTimeout = 60);

} // namespace OfficeAccount
