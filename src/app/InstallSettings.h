#pragma once

// The installation's own settings, kept in "Platewell.ini" in the program folder: run mode,
// the school's identity, the maker's support contacts, and the secrets (server password,
// pinned certificate, keys). No file means a single-user installation that asks nothing.
// The file is written with owner-only permissions, and its secrets are never shown or logged.

#include <QString>

struct InstallSettings {
    static QString fileName() { return QStringLiteral("Platewell.ini"); }
    // The program type of a district's installations (compared without regard to case).
    static QString districtProgramType() { return QStringLiteral("District"); }

    bool multiUser = false;
    bool askRunMode = false;
    qint64 actLike = 0;
    QString programType;

    QString schoolName;
    QString schoolAddress;
    QString cityLine;
    QString schoolPhone;
    QString kzpName;
    QString kzpUrl;

    QString supportPhone;
    QString supportEmail;
    QString manualLocation;
    // The maker's support telephone number put into `withNumber` (at "%1"), or `without` when
    // the installation names none: no message ends in "contact Ostrel at" with nothing after.
    QString supportContact(const QString& withNumber, const QString& without) const
    {
        const QString phone = supportPhone.trimmed();
        return phone.isEmpty() ? without : withNumber.arg(phone);
    }

    // A PEM file of the certificate authorities that the mail server's certificate is
    // checked against instead of the system's (a school's own mail server); empty: the system's.
    QString mailCertificateAuthorities;

    // The online payment service: its host, and a PEM file of the authorities its
    // certificate is checked against (empty: the system's).
    QString sipHost;
    QString sipCertificateAuthorities;
    // The login of the upload to the web service's FTP server; the upload is refused without.
    QString uploadUser;
    QString uploadPassword;
    // The account that mails a data file to the maker's data mailbox when the school has no
    // mail server of its own, and that mailbox; mail is refused while they are unset.
    QString dataMailServer;
    QString dataMailUser;
    QString dataMailPassword;
    QString dataMailAddress;

    QString serverPassword;
    QString serverFingerprint;
    // Seconds a window waits for an answer of the database server before it takes the server
    // for lost (hung, or the network silent) and says so (Server/AnswerWait).
    double serverAnswerWait = 5;
    QString credentialKey;
    QString uploadKey;

    // The file holds secrets and other accounts of the computer can read it: it could not be
    // made owner-only.
    bool secretsExposed = false;
    // The file is not one settings file could be (a device, or far too large): why, naming
    // it. Nothing of it was read.
    QString refusal;

    // Reads the file in the program folder; missing keys keep their defaults. A file that
    // holds secrets is made owner-only.
    static InstallSettings load();
    // Where it is.
    static QString path();
    // Writes one value (key as "Group/Name") and keeps the file owner-only.
    static bool store(const QString& key, const QString& value);
};
