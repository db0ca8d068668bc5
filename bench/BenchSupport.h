#pragma once

// What the benchmarks share: a prompt seam that nobody answers (messages are counted, the
// first few shown on stderr; questions take their default answer; dialogs are cancelled),
// and a fresh program folder whose data file, once made, is opened as the store.

#include "app/App.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/KVB.h"

#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

class SilentResponder : public Prompt::Responder {
public:
    int messages = 0;
    void message(const QString& text, Prompt::Icon) override
    {
        // The end of a run says it posted; anything else is worth seeing once or twice.
        if (text.startsWith(QStringLiteral("The Meal Report was posted successfully")))
            return;
        if (++messages <= 3)
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    Prompt::Choice question(const Prompt::Question&) override { return Prompt::Choice::Default; }
    QString saveFile(const Prompt::FileRequest&) override { return {}; }
    QString openFile(const Prompt::FileRequest&) override { return {}; }
    QString chooseFolder(const Prompt::FileRequest&) override { return {}; }
    bool pageSetup(QPrinter*) override { return false; }
    bool printDialog(QPrinter*) override { return false; }
    void beep() override {}
    void openUrl(const QUrl&) override {}
    void quit(int) override {}
    int runModal(QDialog*) override { return 0; }
};

class BenchDataFile {
public:
    QTemporaryDir dir;
    QString path;
    SilentResponder responder;

    BenchDataFile()
    {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        Paths::setProgramFolder(dir.path());
        Paths::setDocumentsFolder(dir.path());
        path = dir.filePath(QStringLiteral("QZD2011.kvb"));
    }

    // Opens the data file made at `path` as the store of a fresh application object;
    // `prepare` sets what the application reads before the store opens.
    void open(const std::function<void(class App&)>& prepare = {})
    {
        Prompt::install(&responder);
        installApp(std::make_unique<class App>());
        class App& app = App();
        if (prepare)
            prepare(app);
        app.RdbDataFile = QStringLiteral("QZD2011.kvb");
        app.RDB = std::make_unique<KVB>();
        app.RDB->OpenNewData();
        if (!app.RDB->isOpen())
            throw std::runtime_error("the data file did not open");
    }
};
