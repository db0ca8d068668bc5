#include "app/InstallSettings.h"

#include "common/Paths.h"

#include <QFile>
#include <QSettings>

namespace {
QString settingsPath() { return Paths::programFile(InstallSettings::fileName()); }

void ownerOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

InstallSettings InstallSettings::load()
{
    InstallSettings s;
    const QString path = settingsPath();
    if (!QFile::exists(path))
        return s;
    QSettings ini(path, QSettings::IniFormat);
    s.multiUser = ini.value(QStringLiteral("RunMode/MultiUser"), false).toBool();
    s.askRunMode = ini.value(QStringLiteral("RunMode/AskAtStart"), false).toBool();
    s.actLike = ini.value(QStringLiteral("RunMode/ActLike"), 0).toLongLong();
    if (s.actLike < 0 || s.actLike > 6)
        s.actLike = 0;
    s.programType = ini.value(QStringLiteral("RunMode/ProgramType")).toString();
    s.schoolName = ini.value(QStringLiteral("School/Name")).toString();
    s.schoolAddress = ini.value(QStringLiteral("School/Address")).toString();
    s.cityLine = ini.value(QStringLiteral("School/CityLine")).toString();
    s.schoolPhone = ini.value(QStringLiteral("School/Phone")).toString();
    s.kzpName = ini.value(QStringLiteral("School/KZPName")).toString();
    s.kzpUrl = ini.value(QStringLiteral("School/KZPURL")).toString();
    s.supportPhone = ini.value(QStringLiteral("Support/Phone")).toString();
    s.supportEmail = ini.value(QStringLiteral("Support/Email")).toString();
    s.manualLocation = ini.value(QStringLiteral("Support/ManualLocation")).toString();
    s.serverPassword = ini.value(QStringLiteral("Server/Password")).toString();
    s.serverFingerprint = ini.value(QStringLiteral("Server/CertificateFingerprint")).toString();
    s.credentialKey = ini.value(QStringLiteral("Keys/Credentials")).toString();
    s.uploadKey = ini.value(QStringLiteral("Keys/UploadFile")).toString();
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
