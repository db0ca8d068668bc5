#pragma once

// The protected form of the credentials kept among the preferences (the mail password and
// the payment service's merchant code): AES-256-GCM under the installation's own key, kept
// in the installation settings and never in the program or the data file. The stored text
// is the marker followed by base64 of nonce, cipher text and tag; the preference key is
// bound in as associated data, so a value cannot be moved to another key.

#include <QByteArray>
#include <QString>
#include <optional>

namespace Credentials {

// The marker in front of every protected value.
inline constexpr char kMarker[] = "aes256gcm:";

bool isProtected(const QString& stored);

// The 32-byte key of the installation. With create, a missing key is made from a secure
// random source and written to the installation settings ("Keys/Credentials"). Empty when
// there is none (or it could not be stored).
QByteArray installationKey(bool create);

// Low-level forms with an explicit key; empty optional when the value cannot be opened.
QString seal(const QByteArray& key, const QString& prefKey, const QString& value);
std::optional<QString> open(const QByteArray& key, const QString& prefKey, const QString& stored);

// The forms the preferences use: an empty value stays empty; a value stored in the clear
// by an earlier save is read unchanged; a protected value that cannot be opened here (no
// key, another installation's key, damaged text) reads as empty.
QString protect(const QString& prefKey, const QString& value);
QString reveal(const QString& prefKey, const QString& stored);

} // namespace Credentials
