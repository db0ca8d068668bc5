// The e-mail address splitter: an account's e-mail text parted into the recipients the E-mail
// Wizard mails, and the checks each address passes on its way into a mail command.

#include "FuzzProgram.h"

#include "mail/EmailWizard.h"
#include "mail/LetterMerge.h"
#include "mail/MailMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzProgram::start(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString id = QStringLiteral("1001");
    const QString name = QStringLiteral("Lee, Ann");
    EmailWizard::listEmailRows(id, name, text);
    EmailWizard::studentEmailRows(id, name, text);
    const qsizetype half = text.size() / 2;
    EmailWizard::familyEmailRows(id, name, text.left(half), text.mid(half));
    EmailWizard::safeAddress(text);
    EmailWizard::oneAddress(text);
    MailMessage::isAddress(text);
    MailMessage::headerText(text);
    LetterMerge::filterEmail(text);
    return 0;
}
