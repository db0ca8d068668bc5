#include "common/FileTypes.h"

namespace FileTypes {

namespace {
std::vector<FileType> g_images, g_mine, g_files, g_ui;
}

void init()
{
    g_images = {{QStringLiteral("JPEG"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
                {QStringLiteral("Text"), {QStringLiteral("txt")}},
                {QStringLiteral("BMP"), {QStringLiteral("bmp")}},
                {QStringLiteral("PICT"), {QStringLiteral("pct"), QStringLiteral("pict")}},
                {QStringLiteral("JPEG 2000"), {QStringLiteral("jp2")}},
                {QStringLiteral("TIFF"), {QStringLiteral("tif"), QStringLiteral("tiff")}}};
    g_mine = {{QStringLiteral("Untitled"), {}}};
    g_files = {{QStringLiteral("QZText File"), {QStringLiteral("txt")}}};
    g_ui = {{QStringLiteral("Any file"), {}},
            {QStringLiteral("Folder"), {}},
            {QStringLiteral("ZIP archive"), {QStringLiteral("zip")}}};
}

const std::vector<FileType>& ImageTypes() { return g_images; }
const std::vector<FileType>& myFiles() { return g_mine; }
const std::vector<FileType>& FileTypes() { return g_files; }
const std::vector<FileType>& UIFileTypes() { return g_ui; }

QString filter(const std::vector<FileType>& types)
{
    QStringList parts;
    for (const FileType& type : types) {
        QStringList patterns;
        for (const QString& ext : type.extensions)
            patterns << QStringLiteral("*.") + ext;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        parts << type.name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                     QLatin1Char(')');
    }
    return parts.join(QStringLiteral(";;"));
}

} // namespace FileTypes
