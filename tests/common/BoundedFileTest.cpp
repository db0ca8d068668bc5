// Files the user or a folder gives: only plain files are read or written, within a bound, never
// through a link, and a refusal names the file and what was found there.

#include "common/BoundedFile.h"
#include "support/PlatewellTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

namespace {

class BoundedFileTest : public PlatewellTest {
protected:
    QTemporaryDir folder;
    QString at(const char* name) const { return folder.filePath(QLatin1String(name)); }
};

TEST_F(BoundedFileTest, OnlyAPlainFileWithinItsBoundIsReadOrWritten)
{
    using State = BoundedFile::State;
    struct Case {
        const char* what;
        // Puts the thing to be tested at the path. It returns void because the ASSERT macros
        // inside leave their function without a value.
        std::function<void(const QString&)> make;
        State read;
        const char* words; // in the refusal to read, and to write (but a plain file)
    };
    // The content is captured by value: the maker runs later, in the loop, when the temporary
    // array passed in is long gone.
    const auto bytes = [](const QByteArray& content) {
        return [content](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
    };
    // A pipe without a writer would block a plain open for reading, and /dev/zero never comes to
    // an end, so both must be recognised by their kind and not by trying to read them.
    const Case cases[] = {
        {"a plain file", bytes("twelve bytes"), State::Read, nullptr},
        {"a file past its bound", bytes(QByteArray(100, 'x')), State::Refused,
         "is larger than any file of its kind"},
        {"a pipe",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
         State::Refused, "is not a plain file but a pipe"},
        {"a link to a device",
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); },
         State::Refused, "is not a plain file but a device"},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, State::Refused,
         "is not a plain file but a folder"},
        {"a link that leads nowhere",
         [this](const QString& path) { ASSERT_TRUE(QFile::link(at("gone"), path)); },
         State::Refused, "and there is no file there"},
        {"a loop of links",
         [this](const QString& path) {
             // given.txt leads to other and other back to given.txt, so following them never
             // arrives at a file.
             ASSERT_TRUE(QFile::link(at("other"), path));
             ASSERT_TRUE(QFile::link(path, at("other")));
         },
         State::Refused, "leads round in a loop of links"},
        {"nothing", [](const QString&) {}, State::Missing, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = at("given.txt");
        c.make(path);
        // With a bound of 50, the 12 bytes of the first case fit and the 100 of the second do not.
        // Reading comes before writing because opening the missing file for writing may create it,
        // and then it would no longer be Missing.
        const BoundedFile::Read read = BoundedFile::readGiven(path, 50);
        EXPECT_EQ(read.state, c.read);
        if (c.words) {
            EXPECT_TRUE(read.refusal.startsWith(QStringLiteral("The file ") + path))
                << read.refusal.toStdString();
            EXPECT_TRUE(read.refusal.contains(QLatin1String(c.words)))
                << read.refusal.toStdString();
        }
        // Written only where nothing is, or where a plain file is.
        QFile out;
        QString refusal;
        // The bound counts for reading only: a file too large to read may still be written over.
        // The QByteArray makes this a comparison of the words, not of two pointers.
        const bool plain = c.read == State::Read || c.read == State::Missing ||
                           QByteArray(c.what) == "a file past its bound";
        EXPECT_EQ(BoundedFile::openToWrite(out, path, &refusal), plain) << refusal.toStdString();
        EXPECT_EQ(BoundedFile::refusalToWrite(path).isEmpty(), plain);
        if (!plain) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("The file ") + path))
                << refusal.toStdString();
        }
        out.close();

        // Each case uses the same path, and the loop leaves a second link beside it, so the whole
        // folder is emptied and made anew before the next case.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
    }
    // Nothing was written through the links.
    EXPECT_FALSE(QFileInfo::exists(at("gone")));
}

} // namespace
