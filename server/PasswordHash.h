#pragma once

// The server account's password is kept only as a salted PBKDF2-HMAC-SHA256 hash, written as
// "pbkdf2-sha256$iterations$salt$hash" (salt and hash in Base64).

#include <QString>
#include <optional>

namespace PasswordHash {

// The shortest password that --set-password takes.
constexpr int kLeastLength = 12;

QString make(const QString& password);
// A new random password of 20 letters and digits (over 100 bits), easy to type and read.
QString generate();
// Compares in constant time; false for a malformed stored hash, nullopt when the hash could
// not be worked out (the process is out of memory).
std::optional<bool> verify(const QString& password, const QString& stored);

} // namespace PasswordHash
