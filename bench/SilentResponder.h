#pragma once

// The prompt seam of a benchmark: nobody answers prompts there. Messages are counted (the
// first few shown on stderr), questions take their default answer, dialogs are cancelled.

#include "common/Prompt.h"

#include <cstdio>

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
