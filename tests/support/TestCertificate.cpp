/*
 * Builds a two-step certificate chain in memory with OpenSSL and hands it out as PEM text. Each
 * certificate starts from the same base of key, name, serial number and validity; then it gets its
 * issuer and extensions, and is signed last. The authority's key signs both certificates and is
 * freed when the work is done, so nothing more can be signed by that authority later.
 */
#include "support/TestCertificate.h"

#include <QFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {
// One deleter serves all three OpenSSL types: the overload is picked by the pointer that the
// unique_ptr holds.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* cert) const { X509_free(cert); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// The context supplies the certificates from which values such as "hash" and "keyid" are worked
// out. X509_add_ext stores a copy, so the extension is freed here whether or not it was added.
bool extend(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Leaves the issuer and the signature to the caller. An expired certificate runs from 25 hours ago
// to 1 hour ago.
Cert certificate(EVP_PKEY* key, const char* commonName, long serial,
                 TestCertificate::Validity validity = TestCertificate::Validity::Current)
{
    const bool expired = validity == TestCertificate::Validity::Expired;
    Cert cert(X509_new());
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), expired ? -25L * 3600 : -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), expired ? -3600 : 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

// The object in PEM form, written by the given PEM writer.
template <class Object, class Write> QByteArray pem(Object* object, Write write)
{
    Bio bio(BIO_new(BIO_s_mem()));
    write(bio.get(), object);
    char* data = nullptr;
    // The data pointer leads into the BIO's own buffer, so the bytes are copied out before the BIO
    // is freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(size));
}

QByteArray pem(X509* cert)
{
    return pem(cert, [](BIO* bio, X509* c) { PEM_write_bio_X509(bio, c); });
}

// No cipher and no passphrase are given, so the key is written unencrypted and can be loaded
// without a password.
QByteArray pem(EVP_PKEY* key)
{
    return pem(key, [](BIO* bio, EVP_PKEY* k) {
        PEM_write_bio_PrivateKey(bio, k, nullptr, nullptr, 0, nullptr, nullptr);
    });
}
} // namespace

TestCertificate TestCertificate::make(Validity validity)
{
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey)
        return {};
    Cert ca = certificate(caKey.get(), "Platewell Test Authority", 1);
    // The authority is its own issuer, which makes it the root of the chain.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // The signature covers the extensions, so it comes after them. The subject key identifier must
    // be in place before the server certificate's "keyid" is taken from it.
    if (!extend(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !extend(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !extend(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0)
        return {};
    Cert server = certificate(serverKey.get(), "localhost", 2, validity);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    // A client that connects by address is matched against the IP entry, one that connects by name
    // against the DNS entry.
    if (!extend(server.get(), ca.get(), NID_basic_constraints, "CA:FALSE") ||
        !extend(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") ||
        !extend(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !extend(server.get(), ca.get(), NID_authority_key_identifier, "keyid") ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0)
        return {};
    return {pem(ca.get()), pem(server.get()), pem(serverKey.get())};
}

bool TestCertificate::writeCa(const QString& path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(caPem) == caPem.size();
}
