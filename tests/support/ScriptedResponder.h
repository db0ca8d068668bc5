#pragma once

// A responder for tests: answers each prompt from a queue, records every text, and fails the
// test on a prompt it was not told to expect.

#include "common/Prompt.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class ScriptedResponder : public Prompt::Responder {
public:
    ScriptedResponder();
    ~ScriptedResponder() override;

    // ---- What to expect, in order ------------------------------------------------------
    ScriptedResponder& onMessage(std::optional<QString> exactText = std::nullopt);
    // A message during which the test acts, as another station would while it waits for OK.
    ScriptedResponder& onMessage(std::optional<QString> exactText,
                                 std::function<void()> whileShown);
    ScriptedResponder& onQuestion(Prompt::Choice answer);
    // A question during which the test acts before it is answered.
    ScriptedResponder& onQuestion(Prompt::Choice answer, std::function<void()> whileShown);
    ScriptedResponder& onSaveFile(const QString& path);
    // The save dialog accepted as it opens: the name offered in the folder offered.
    ScriptedResponder& onSaveFileOffered();
    ScriptedResponder& onOpenFile(const QString& path);
    ScriptedResponder& onFolder(const QString& path);
    ScriptedResponder& onPageSetup(bool accept);
    // The print dialog; with a path, the printer is pointed at that PDF file.
    ScriptedResponder& onPrintDialog(bool accept, const QString& pdfPath = QString());
    // The function gets the dialog while it is "shown"; it may fill fields and click buttons.
    ScriptedResponder& onModal(std::function<void(QDialog*)> act);

    // ---- What happened ---------------------------------------------------------------
    QStringList messages;
    std::vector<Prompt::Question> questions;
    std::vector<Prompt::FileRequest> fileRequests;
    QStringList urls;
    int beeps = 0;
    std::optional<int> quitCode;
    int pending() const { return int(m_queue.size()); }

    // Prompt::Responder
    void message(const QString& text, Prompt::Icon icon) override;
    Prompt::Choice question(const Prompt::Question& q) override;
    QString saveFile(const Prompt::FileRequest& r) override;
    QString openFile(const Prompt::FileRequest& r) override;
    QString chooseFolder(const Prompt::FileRequest& r) override;
    bool pageSetup(QPrinter* printer) override;
    bool printDialog(QPrinter* printer) override;
    void beep() override { ++beeps; }
    void openUrl(const QUrl& url) override { urls << url.toString(); }
    void quit(int exitCode) override;
    int runModal(QDialog* dialog) override;

private:
    enum class Kind { Message, Question, SaveFile, OpenFile, Folder, PageSetup, Modal, Print };
    struct Step {
        Kind kind;
        std::optional<QString> text;
        Prompt::Choice choice = Prompt::Choice::Default;
        bool accept = true;
        std::function<void(QDialog*)> act;
        std::function<void()> whileShown;
    };
    // The next step, which must be of this kind; nullopt (and a test failure) otherwise.
    std::optional<Step> take(Kind kind, const QString& what);

    std::deque<Step> m_queue;
    Prompt::Responder* m_previous = nullptr;
};
