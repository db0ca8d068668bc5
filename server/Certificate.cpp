/*
 * Builds a key and a certificate signed with it in memory through OpenSSL, and only then writes
 * the two PEM files, so a failure while building leaves existing files as they were. The
 * fingerprint is taken separately, from the certificate file through Qt; the two functions share
 * no state but that file.
 */
#include "Certificate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

namespace {

template <auto Free> struct Deleter {
    template <typename T> void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

// Years of 366 days make 3660 days, or 316,224,000 seconds: never short of ten calendar years, and
// within a 32-bit long.
constexpr long kTenYears = 10L * 366 * 24 * 60 * 60;

QByteArray bioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO; the copy outlives it.
    return QByteArray(data, qsizetype(size));
}

bool writeFile(const QString& path, const QByteArray& bytes, bool secret)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Set while the file is still empty: after the write, the key would have stood there briefly
    // under the default permissions.
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile buffers, so a full disk may show only at the flush.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

namespace Certificate {

QString make(const QString& certificatePath, const QString& keyPath)
{
    Key key(EVP_EC_gen("P-256"));
    Cert cert(X509_new());
    if (!key || !cert)
        return QStringLiteral("the key could not be made");

    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return QStringLiteral("no random serial number");
    serial[0] &= 0x7f; // a positive number
    std::unique_ptr<BIGNUM, Deleter<BN_free>> number(BN_bin2bn(serial, sizeof serial, nullptr));
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* commonName = reinterpret_cast<const unsigned char*>("Platewell database server");
    // Version 2 means X.509 v3, as the field counts from zero. The start lies an hour back for
    // stations whose clocks run behind. Signing comes last because the signature covers the other
    // fields.
    const bool built =
        number && X509_set_version(cert.get(), 2) == 1 &&
        BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) &&
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60) &&
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), kTenYears) &&
        X509_set_pubkey(cert.get(), key.get()) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, commonName, -1, -1, 0) == 1 &&
        X509_set_issuer_name(cert.get(), name) == 1 &&
        X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!built)
        return QStringLiteral("the certificate could not be made");

    Bio certText(BIO_new(BIO_s_mem()));
    Bio keyText(BIO_new(BIO_s_mem()));
    if (!certText || !keyText || PEM_write_bio_X509(certText.get(), cert.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1)
        return QStringLiteral("the certificate could not be written");
    if (!writeFile(keyPath, bioBytes(keyText.get()), true))
        return QStringLiteral("cannot write ") + keyPath;
    if (!writeFile(certificatePath, bioBytes(certText.get()), false))
        return QStringLiteral("cannot write ") + certificatePath;
    return {};
}

QString fingerprint(const QString& certificatePath)
{
    QFile file(certificatePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QSslCertificate cert(file.readAll(), QSsl::Pem);
    if (cert.isNull())
        return {};
    // SHA-256 gives 32 bytes, so the text has 95 characters; bytes ab 0c read "AB:0C".
    return QString::fromLatin1(cert.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace Certificate
