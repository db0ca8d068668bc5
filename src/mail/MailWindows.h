#pragma once

// Makes the account e-mail windows reachable by their class names.

namespace MailWindows {

void provide();

} // namespace MailWindows
