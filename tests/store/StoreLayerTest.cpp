// The store shows no window and never ends the program: read from its sources, the headers
// they include (and those headers' own, within the program) and the calls they make.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace {

const QString kSources = QStringLiteral(PLATEWELL_SOURCE_DIR);
const QString kWidgetHeaders = QStringLiteral(PLATEWELL_QTWIDGETS_DIR);

// The program's headers of the windows and the prompts.
const QStringList kWindowHeaders = {QStringLiteral("Prompt.h"), QStringLiteral("WaitNotice.h"),
                                    QStringLiteral("Connect.h"), QStringLiteral("ListControl.h"),
                                    QStringLiteral("SortableListbox.h")};

// The text of a source without its comments: a comment may name what the code may not do.
QString codeOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression comments(QStringLiteral("//[^\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return QString::fromUtf8(file.readAll()).remove(comments);
}

// Every include of the file that shows a window, as "file: header" (the store's file that
// includes it, maybe through the program's own headers, which are followed).
void findWindowIncludes(const QString& file, const QString& path, QSet<QString>& seen,
                        QStringList& found)
{
    if (seen.contains(path))
        return;
    seen.insert(path);
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)"),
                                            QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : include.globalMatch(codeOf(path))) {
        const QString header = m.captured(2);
        const QString name = QFileInfo(header).fileName();
        const bool system = m.captured(1) == QLatin1String("<");
        if ((system && QFileInfo::exists(kWidgetHeaders + QLatin1Char('/') + header)) ||
            (!system && kWindowHeaders.contains(name)))
            found << file + QStringLiteral(": ") + header;
        if (!system && QFileInfo::exists(kSources + QLatin1Char('/') + header))
            findWindowIncludes(file, QDir(kSources).filePath(header), seen, found);
    }
}

TEST(StoreLayerTest, TheStoreIncludesNoWindowAndNeverEndsTheProgram)
{
    const QFileInfoList files =
        QDir(kSources + QStringLiteral("/store"))
            .entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files);
    ASSERT_GT(files.size(), 20);
    static const QRegularExpression ending(
        QStringLiteral("\\b(quit|exit|_exit|_Exit|quick_exit)\\s*\\("));
    QStringList found;
    for (const QFileInfo& file : files) {
        QSet<QString> seen;
        findWindowIncludes(file.fileName(), file.filePath(), seen, found);
        for (const QRegularExpressionMatch& m : ending.globalMatch(codeOf(file.filePath())))
            found << file.fileName() + QStringLiteral(": ") + m.captured(0);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace
