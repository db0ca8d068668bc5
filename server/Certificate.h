#pragma once

// The server's self-signed TLS certificate. Stations trust it only by its SHA-256
// fingerprint, which they keep in their installation settings.

#include <QString>

namespace Certificate {

// Makes a new P-256 key and a self-signed certificate valid for ten years and writes both
// as PEM (the key owner-only). Answers an empty text or the reason it failed.
QString make(const QString& certificatePath, const QString& keyPath);

// The SHA-256 fingerprint of a PEM certificate file, as colon-separated hex; empty when the
// file cannot be read.
QString fingerprint(const QString& certificatePath);

} // namespace Certificate
