/*
 * Turns a credential into marked, encrypted text and back. Saving runs from protect through
 * installationKey, which may create the key, to seal; reading runs from reveal through isProtected
 * and installationKey to open. The key text is shared through the application's installation
 * settings, and both directions must pass the same preference key, or the tag check fails.
 */
#include "store/Credentials.h"

#include "app/App.h"
#include "app/InstallSettings.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// The key text of the settings: base64 of 32 bytes as this program writes it; any other
// text (a pass phrase put there by hand) is hashed to a key.
QByteArray keyFromText(const QString& text)
{
    // An empty key stands for no key: seal and open both refuse it by its size.
    if (text.isEmpty())
        return {};
    const QByteArray decoded =
        QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Text that decodes to another length, such as "abcd" (3 bytes), is hashed instead; SHA-256
    // also gives 32 bytes, so non-empty text always yields a key of the right size.
    if (decoded.size() == kKeyBytes)
        return decoded;
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}
} // namespace

namespace Credentials {

bool isProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(kMarker));
}

QByteArray installationKey(bool create)
{
    InstallSettings& settings = App().Installation;
    // Looks in the stored settings before making a key, since a new key would leave values sealed
    // under the old one unreadable.
    if (settings.credentialKey.isEmpty())
        settings.credentialKey = InstallSettings::load().credentialKey;
    if (settings.credentialKey.isEmpty() && create) {
        QByteArray key(kKeyBytes, '\0');
        if (RAND_bytes(bytes(key), kKeyBytes) != 1)
            return {};
        const QString text = QString::fromLatin1(key.toBase64());
        // Stored first, then kept in memory: a key that could not be written must not seal
        // anything, as it would be gone at the next start.
        if (!InstallSettings::store(QStringLiteral("Keys/Credentials"), text))
            return {};
        settings.credentialKey = text;
    }
    return keyFromText(settings.credentialKey);
}

QString seal(const QByteArray& key, const QString& prefKey, const QString& value)
{
    if (key.size() != kKeyBytes)
        return {};
    QByteArray nonce(kNonceBytes, '\0');
    // GCM must not repeat a nonce under one key, so each call draws a new one and equal values
    // give different texts.
    if (RAND_bytes(bytes(nonce), kNonceBytes) != 1)
        return {};
    const QByteArray aad = prefKey.toUtf8();
    const QByteArray plain = value.toUtf8();
    QByteArray cipher(plain.size() + kTagBytes, '\0');
    CipherContext ctx = newContext();
    int length = 0;
    int total = 0;
    // The call with a null output feeds in the associated data, which must come before the text.
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(cipher), &length, bytes(plain), int(plain.size())) != 1)
        return {};
    total = length;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + total, &length) != 1)
        return {};
    total += length;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes(cipher) + total) != 1)
        return {};
    // A 5-byte value gives 12 + 5 + 16 = 33 bytes, or 44 base64 characters after the marker.
    cipher.resize(total + kTagBytes);
    return QLatin1String(kMarker) + QString::fromLatin1((nonce + cipher).toBase64());
}

std::optional<QString> open(const QByteArray& key, const QString& prefKey, const QString& stored)
{
    if (key.size() != kKeyBytes || !isProtected(stored))
        return std::nullopt;
    // sizeof counts the closing zero, so 11 - 1 skips the marker's 10 characters.
    const QByteArray data = QByteArray::fromBase64(stored.mid(int(sizeof(kMarker)) - 1).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    // Exactly 28 bytes is allowed: nonce and tag around an empty text.
    if (data.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const QByteArray nonce = data.left(kNonceBytes);
    QByteArray tag = data.right(kTagBytes);
    const QByteArray cipher = data.mid(kNonceBytes, data.size() - kNonceBytes - kTagBytes);
    const QByteArray aad = prefKey.toUtf8();
    // The extra byte keeps the buffer from being empty; the resize below drops it.
    QByteArray plain(cipher.size() + 1, '\0');
    CipherContext ctx = newContext();
    int length = 0;
    int total = 0;
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, bytes(aad), int(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &length, bytes(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    total = length;
    // The tag has to be set before the final call, which compares it. Until that succeeds the
    // decrypted bytes are unverified and must not be returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &length) != 1)
        return std::nullopt;
    total += length;
    plain.resize(total);
    return QString::fromUtf8(plain);
}

QString protect(const QString& prefKey, const QString& value)
{
    // Returns before a key is asked for, so saving an empty value never creates one.
    if (value.isEmpty())
        return value;
    return seal(installationKey(true), prefKey, value);
}

QString reveal(const QString& prefKey, const QString& stored)
{
    if (!isProtected(stored))
        return stored;
    // Reading never creates a key, as a new one could not open an existing value.
    return open(installationKey(false), prefKey, stored).value_or(QString());
}

} // namespace Credentials
