#pragma once

// Text files written on older office machines come in the Mac OS Roman character set: bytes
// below 128 are ASCII, the 128 above have characters of their own. Qt has no codec for it.

#include <QByteArray>
#include <QString>

namespace MacRoman {

// The text of the bytes read as Mac OS Roman.
QString decode(const QByteArray& bytes);

} // namespace MacRoman
