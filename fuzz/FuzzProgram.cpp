#include "FuzzProgram.h"

#include "app/App.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/KVB.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

// The leak checker reads the same suppressions as the tests: what Qt's platform libraries
// keep for the life of the process is no leak of the reader's.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0:suppressions=" PLATEWELL_LSAN_SUPPRESSIONS;
}

namespace FuzzProgram {
namespace {

QString g_openFile;

// Answers everything at once: questions with their default button, file choosers with the
// path given, print and page dialogs as cancelled.
class QuietResponder : public Prompt::Responder {
public:
    void message(const QString&, Prompt::Icon) override {}
    Prompt::Choice question(const Prompt::Question&) override { return Prompt::Choice::Default; }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return g_openFile; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int) override {}
    int runModal(QDialog*) override { return 0; }
};

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz target set-up failed: %s\n", what);
    std::abort();
}

} // namespace

void start(bool withStore)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platewell-fuzz";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process: windows may still be open when it ends.
    static const QApplication* const application = new QApplication(argc, argv);
    Q_UNUSED(application);
    static QTemporaryDir program;
    static QTemporaryDir documents;
    if (!program.isValid() || !documents.isValid())
        fail("no temporary folder");
    Paths::setProgramFolder(program.path());
    Paths::setDocumentsFolder(documents.path());
    static QuietResponder quiet;
    Prompt::install(&quiet);
    installApp(std::make_unique<class App>());
    App().RDB = std::make_unique<KVB>();
    if (!withStore)
        return;
    {
        SqliteConnection file;
        if (!file.open(program.filePath(QStringLiteral("QZD2011.kvb")),
                       SqliteConnection::Mode::CreateIfMissing))
            fail("no data file");
        for (const QString& statement : Schema::createScript()) {
            if (!file.execute(statement))
                fail("no schema");
        }
    }
    App().RdbDataFile = QStringLiteral("QZD2011.kvb");
    App().RDB->OpenNewData();
    if (!App().RDB->isOpen())
        fail("the data file did not open");
    // Inputs, not data: a commit need not wait for the disk.
    App().RDB->RBData->execute(QStringLiteral("PRAGMA synchronous = OFF"));
}

QString write(const QString& name, const QByteArray& bytes)
{
    const QString path = Paths::programFile(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("the input could not be written");
    return path;
}

void answerOpenFile(const QString& path)
{
    g_openFile = path;
}

} // namespace FuzzProgram
