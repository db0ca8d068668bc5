/*
 * Gives every test its own surroundings and takes them down again. SetUp points the program at two
 * temporary folders, installs a scripted responder, then a new application object with a new
 * store. TearDown removes the windows, the application and the responder in that order and clears
 * the replaced input, clock and wait sources. In between, a test writes files into the program
 * folder, opens the store on them and sends keys to widgets.
 */
#include "support/PlatewellTest.h"

#include "common/Dates.h"
#include "common/Keyboard.h"
#include "common/Paths.h"
#include "common/QZM.h"
#include "common/WaitNotice.h"
#include "store/Schema.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWidget>

// The folders come first and the responder second, so an application object or store that prompts
// while it is built already meets the script.
void PlatewellTest::SetUp()
{
    ASSERT_TRUE(programDir.isValid());
    ASSERT_TRUE(documentsDir.isValid());
    Paths::setProgramFolder(programDir.path());
    Paths::setDocumentsFolder(documentsDir.path());
    prompts = std::make_unique<ScriptedResponder>();
    installApp(std::make_unique<class App>());
    App().RDB = std::make_unique<KVB>();
}

void PlatewellTest::TearDown()
{
    EXPECT_EQ(prompts->pending(), 0) << "prompts were expected but never came";
    // Windows are one per run; a test's windows must not reach the next test.
    std::vector<QPointer<QWidget>> windows;
    // Windows with a parent are left out because their parent deletes them. The pointers are
    // guarded because deleting one window may take another with it; that entry then reads null,
    // and deleting null does nothing.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
    // Whatever was given to deleteLater goes now, while the application object and the responder
    // still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    installApp(nullptr);
    prompts.reset();
    Keyboard::setCtrlSource({});
    Keyboard::setShiftSource({});
    Dates::setClock({});
    QZM::setPauseWait({});
}

QString PlatewellTest::programFile(const QString& name) const
{
    return programDir.filePath(name);
}

// Lines of one group should stand together, since a header is written whenever the group changes.
// A/x=1, A/y=b=c, B/z=2 becomes [A], x=1, y=b=c, [B], z=2: only the first equals sign separates,
// so a value may contain more.
void PlatewellTest::writeSettings(const QStringList& lines)
{
    QFile file(programFile(InstallSettings::fileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString group;
    QString text;
    for (const QString& line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        const QString lineGroup = key.section(QLatin1Char('/'), 0, 0);
        if (lineGroup != group) {
            group = lineGroup;
            text += QLatin1Char('[') + group + QStringLiteral("]\n");
        }
        text += key.section(QLatin1Char('/'), 1) + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    file.write(text.toUtf8());
}

void PlatewellTest::createDataFile(const QString& name)
{
    SqliteConnection file;
    ASSERT_TRUE(file.open(programFile(name), SqliteConnection::Mode::CreateIfMissing));
    for (const QString& statement : Schema::createScript())
        ASSERT_TRUE(file.execute(statement)) << file.errorMessage().toStdString();
}

void PlatewellTest::openStore(const QString& name)
{
    App().RdbDataFile = name;
    store().OpenNewData();
    ASSERT_TRUE(store().isOpen());
}

std::unique_ptr<SqliteConnection> PlatewellTest::connectTo(const QString& name) const
{
    auto connection = std::make_unique<SqliteConnection>();
    EXPECT_TRUE(connection->open(programFile(name))) << name.toStdString();
    return connection;
}

void PlatewellTest::untilInputIsTaken()
{
    // The bound only ends a test whose wait never ends.
    EXPECT_TRUE(QTest::qWaitFor([] { return !WaitNotice::swallowing(); }, 60000))
        << "what is typed or clicked is still thrown away a minute after a wait";
}

void PlatewellTest::typeKeys(QWidget* field, const QString& text)
{
    untilInputIsTaken();
    QTest::keyClicks(field, text);
    QApplication::processEvents();
}

void PlatewellTest::pressKey(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    untilInputIsTaken();
    QTest::keyClick(field, key, modifiers);
    QApplication::processEvents();
}

// A missing file gives false. On Unix, mode 0600 passes and 0640 fails on ReadGroup; execute bits
// are not looked at.
bool PlatewellTest::ownerOnly(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return QFileInfo::exists(path) && (QFile::permissions(path) & others) == 0;
}

// The last argument sends the text to standard output. If the tool cannot be started, the result
// is empty.
QString PlatewellTest::pdfText(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    reader.waitForFinished();
    return QString::fromUtf8(reader.readAllStandardOutput());
}
