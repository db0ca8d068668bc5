/*
 * Keeps four sets of file types, filled by init(), and turns a set into a list of names or a Qt
 * dialog filter. The getters return references to the shared vectors, so they give empty sets
 * until init() has run; txt() alone fills them on demand.
 */
#include "common/FileTypes.h"

namespace FileTypes {

namespace {
std::vector<FileType> g_images, g_mine, g_files, g_ui;
}

void init()
{
    // Splits the list at each semicolon: ".bmp;.dib" becomes two extensions, dots kept.
    const auto type = [](const char* name, const char* extensions) {
        return FileType{QString::fromLatin1(name),
                        QString::fromLatin1(extensions).split(QLatin1Char(';'))};
    };
    const char* const jpeg = ".jfif;.jpe;.jpeg;.jpg";
    // The order and the repeated JPEG entry carry through to All(), which begins
    // "image/jpeg;text/plain;image/jpeg;" for this set.
    g_images = {type("image/jpeg", jpeg),
                type("text/plain", ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;"
                                   ".m2;.m3;.mak;.text;.txt"),
                type("image/jpeg", jpeg),
                type("image/x-bmp", ".bmp;.dib"),
                type("image/x-macpict", ".pict"),
                type("image/jpeg2000", ".jp2"),
                type("image/tiff", ".jfx;.tif;.tiff"),
                type("image/x-tiff", ".tif;.tiff")};
    g_mine = {{QStringLiteral("Untitled"), {}}};
    g_files = {{QStringLiteral("QZText File"), {QStringLiteral("txt")}}};
    g_ui = {{QStringLiteral("Any file"), {}},
            {QStringLiteral("Folder"), {}},
            {QStringLiteral("ZIP archive"), {QStringLiteral("zip")}}};
}

const std::vector<FileType>& ImageTypes()
{
    return g_images;
}
const std::vector<FileType>& myFiles()
{
    return g_mine;
}
const std::vector<FileType>& FileTypes()
{
    return g_files;
}
const std::vector<FileType>& UIFileTypes()
{
    return g_ui;
}

QString All(const std::vector<FileType>& types)
{
    QString all;
    for (const FileType& type : types)
        all += type.name + QLatin1Char(';');
    return all;
}

const FileType& txt()
{
    // front() on an empty vector is undefined, so the sets are built first if need be.
    if (g_files.empty())
        init();
    return g_files.front();
}

QString filter(const std::vector<FileType>& types)
{
    QStringList parts;
    for (const FileType& type : types) {
        QStringList patterns;
        for (const QString& ext : type.extensions) {
            // Some sets write extensions with a dot and some without; both ".bmp" and "bmp" must
            // give "*.bmp".
            const QString bare = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
            patterns << QStringLiteral("*.") + bare;
        }
        // A type without extensions matches everything: "Any file" becomes "Any file (*)", while
        // "ZIP archive" becomes "ZIP archive (*.zip)".
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        parts << type.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return parts.join(QStringLiteral(";;"));
}

} // namespace FileTypes
