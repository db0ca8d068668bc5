/*
 * Makes random passwords, turns a password into a salted hash text, and checks a password against
 * such a text. make() and verify() both go through derive(), so the same password, salt and
 * iteration count give the same bytes. When OpenSSL fails, the makers return an empty value, while
 * verify() returns nullopt to keep that apart from a wrong password.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.constData());
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), saltBytes, int(salt.size()),
                          iterations, EVP_sha256(), kHashBytes, outBytes) != 1)
        return {};
    return out;
}
} // namespace

namespace PasswordHash {

QString generate()
{
    // No 0/O, 1/l/I: the password is typed into each station's settings by hand.
    static const char kAlphabet[] = "23456789abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
    // 57 characters, without the closing zero byte. 256 % 57 is 28, so bytes 0 to 227 are used,
    // four for each character, and 228 to 255 are drawn again; byte 60 gives index 3, a '5'.
    constexpr int kCount = int(sizeof kAlphabet) - 1;
    QString out;
    while (out.size() < 20) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            return {};
        // Bytes past the last whole multiple of the alphabet would favour its first letters.
        if (byte < 256 - 256 % kCount)
            out += QLatin1Char(kAlphabet[byte % kCount]);
    }
    return out;
}

QString make(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password, salt, kIterations);
    if (hash.isEmpty())
        return {};
    // Base64 has no '$', so verify() gets exactly four parts back.
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

std::optional<bool> verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray want = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (want.isEmpty())
        return false;
    // The stored count is used, not kIterations, so raising the constant leaves existing hashes
    // valid.
    const QByteArray got = derive(password, salt, iterations);
    if (got.isEmpty())
        return std::nullopt;
    // Sizes go first: the comparison reads got.size() bytes from both sides.
    return got.size() == want.size() &&
           CRYPTO_memcmp(got.constData(), want.constData(), size_t(got.size())) == 0;
}

} // namespace PasswordHash
