#pragma once

// A certificate authority and a server certificate signed by it, made at run time for
// 127.0.0.1 and localhost, so that a test's TLS server can be checked like a real one.

#include <QByteArray>
#include <QString>

struct TestCertificate {
    QByteArray caPem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;

    // Makes a fresh authority and server certificate, the server's valid for a week from an
    // hour ago or, expired, for a day that ended an hour ago; empty texts on failure.
    enum class Validity { Current, Expired };
    static TestCertificate make(Validity validity = Validity::Current);
    // Writes the authority's certificate where a client can be told to trust it.
    bool writeCa(const QString& path) const;
};
