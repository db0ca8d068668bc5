#include "app/InstallSettings.h"

#include "common/BoundedFile.h"
#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
QString settingsPath()
{
    return Paths::programFile(InstallSettings::fileName());
}

// An unquoted value with commas reads back as a list; the settings are single texts.
QString text(const QSettings& ini, const char* key)
{
    const QVariant value = ini.value(QLatin1String(key));
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void ownerOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

QString InstallSettings::path()
{
    return settingsPath();
}

InstallSettings InstallSettings::load()
{
    InstallSettings s;
    const QString path = settingsPath();
    // Looked at with a bound first: the settings reader would read a file that never ends. A
    // link that leads nowhere in its place is not a missing file: it is said.
    const BoundedFile::Read bounded = BoundedFile::read(path);
    if (bounded.state == BoundedFile::State::Missing)
        return s;
    if (bounded.state != BoundedFile::State::Read) {
        s.refusal = bounded.refusal;
        return s;
    }
    // The settings are UTF-8 text; a file saved as UTF-16 (Notepad's "Unicode") would read as
    // no settings at all.
    if (bounded.bytes.startsWith("\xff\xfe") || bounded.bytes.startsWith("\xfe\xff") ||
        bounded.bytes.contains('\0')) {
        s.refusal = QStringLiteral("The settings file ") + QDir::toNativeSeparators(path) +
                    QStringLiteral(" is saved as UTF-16 text, and Platewell reads its settings "
                                   "as UTF-8: it would find none of them. Open it in a text "
                                   "editor, save it again with the encoding UTF-8, and start "
                                   "Platewell again.");
        return s;
    }
    QSettings ini(path, QSettings::IniFormat);
    s.multiUser = ini.value(QStringLiteral("RunMode/MultiUser"), false).toBool();
    s.askRunMode = ini.value(QStringLiteral("RunMode/AskAtStart"), false).toBool();
    s.actLike = ini.value(QStringLiteral("RunMode/ActLike"), 0).toLongLong();
    if (s.actLike < 0 || s.actLike > 6)
        s.actLike = 0;
    s.programType = text(ini, "RunMode/ProgramType");
    s.schoolName = text(ini, "School/Name");
    s.schoolAddress = text(ini, "School/Address");
    s.cityLine = text(ini, "School/CityLine");
    s.schoolPhone = text(ini, "School/Phone");
    s.kzpName = text(ini, "School/KZPName");
    s.kzpUrl = text(ini, "School/KZPURL");
    s.supportPhone = text(ini, "Support/Phone");
    s.supportEmail = text(ini, "Support/Email");
    s.manualLocation = text(ini, "Support/ManualLocation");
    s.mailCertificateAuthorities = text(ini, "Mail/CertificateAuthorities");
    s.sipHost = text(ini, "SIP/Host");
    s.sipCertificateAuthorities = text(ini, "SIP/CertificateAuthorities");
    s.uploadUser = text(ini, "Upload/User");
    s.uploadPassword = text(ini, "Upload/Password");
    s.dataMailServer = text(ini, "DataMail/Server");
    s.dataMailUser = text(ini, "DataMail/User");
    s.dataMailPassword = text(ini, "DataMail/Password");
    s.dataMailAddress = text(ini, "DataMail/Address");
    s.serverPassword = text(ini, "Server/Password");
    s.serverFingerprint = text(ini, "Server/CertificateFingerprint");
    bool waitRead = false;
    const double wait = ini.value(QStringLiteral("Server/AnswerWait")).toDouble(&waitRead);
    // A wait too short for a sound network, or so long a window seems dead, keeps the default.
    if (waitRead && wait >= 0.5 && wait <= 120)
        s.serverAnswerWait = wait;
    s.credentialKey = text(ini, "Keys/Credentials");
    s.uploadKey = text(ini, "Keys/UploadFile");
    // A file written by hand may be readable by every account of the computer: one that
    // holds secrets is made its owner's alone, and when that cannot be done it is said.
    const bool secrets = !s.serverPassword.isEmpty() || !s.uploadPassword.isEmpty() ||
                         !s.dataMailPassword.isEmpty() || !s.credentialKey.isEmpty() ||
                         !s.uploadKey.isEmpty();
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                        QFileDevice::WriteOther;
    if (secrets && (QFile::permissions(path) & others)) {
        ownerOnly(path);
        s.secretsExposed = (QFile::permissions(path) & others) != 0;
    }
    return s;
}

bool InstallSettings::store(const QString& key, const QString& value)
{
    const QString path = settingsPath();
    if (!QFile::exists(path)) {
        // Create it owner-only before any secret is written into it.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.close();
    }
    ownerOnly(path);
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
    ownerOnly(path);
    return ini.status() == QSettings::NoError;
}
