/*
 * Plays the user for the program's prompts. The on... methods append steps to one queue, and each
 * prompt that needs an answer records its texts where it has a list for them, then takes the front
 * step through take(), which fails the test if the kind differs. The step supplies the answer and
 * may carry a function that runs while the prompt counts as shown. The order of the queue
 * therefore has to be the order in which the program prompts, across all kinds.
 */
#include "support/ScriptedResponder.h"

#include <QPointer>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {
// Indexed by the number of a Kind, so the names must keep the enum's order: Folder is 4 and gives
// "folder dialog". It takes an int because Kind is private to the class.
const char* kindName(int kind)
{
    static const char* const names[] = {"message",      "question",      "save dialog",
                                        "open dialog",  "folder dialog", "page setup",
                                        "modal window", "print dialog"};
    return names[kind];
}
} // namespace

ScriptedResponder::ScriptedResponder()
{
    m_previous = Prompt::install(this);
}

// Puts back the responder found at construction, so nested responders must end in the reverse
// order of their making.
ScriptedResponder::~ScriptedResponder()
{
    Prompt::install(m_previous);
}

ScriptedResponder& ScriptedResponder::onMessage(std::optional<QString> exactText)
{
    m_queue.push_back({Kind::Message, std::move(exactText)});
    return *this;
}

ScriptedResponder& ScriptedResponder::onMessage(std::optional<QString> exactText,
                                                std::function<void()> whileShown)
{
    Step step{Kind::Message, std::move(exactText)};
    step.whileShown = std::move(whileShown);
    m_queue.push_back(std::move(step));
    return *this;
}

ScriptedResponder& ScriptedResponder::onQuestion(Prompt::Choice answer)
{
    Step step{Kind::Question};
    step.choice = answer;
    m_queue.push_back(step);
    return *this;
}

ScriptedResponder& ScriptedResponder::onQuestion(Prompt::Choice answer,
                                                 std::function<void()> whileShown)
{
    Step step{Kind::Question};
    step.choice = answer;
    step.whileShown = std::move(whileShown);
    m_queue.push_back(std::move(step));
    return *this;
}

ScriptedResponder& ScriptedResponder::onSaveFile(const QString& path)
{
    m_queue.push_back({Kind::SaveFile, path});
    return *this;
}

// The missing path is the mark by which saveFile() knows to accept the name and folder offered.
ScriptedResponder& ScriptedResponder::onSaveFileOffered()
{
    m_queue.push_back({Kind::SaveFile, std::nullopt});
    return *this;
}

ScriptedResponder& ScriptedResponder::onOpenFile(const QString& path)
{
    m_queue.push_back({Kind::OpenFile, path});
    return *this;
}

ScriptedResponder& ScriptedResponder::onFolder(const QString& path)
{
    m_queue.push_back({Kind::Folder, path});
    return *this;
}

// Without a path the step holds an empty text, not a missing one, and printDialog() then leaves
// the printer's output as it is.
ScriptedResponder& ScriptedResponder::onPrintDialog(bool accept, const QString& pdfPath)
{
    Step step{Kind::Print, pdfPath};
    step.accept = accept;
    m_queue.push_back(step);
    return *this;
}

ScriptedResponder& ScriptedResponder::onPageSetup(bool accept)
{
    Step step{Kind::PageSetup};
    step.accept = accept;
    m_queue.push_back(step);
    return *this;
}

ScriptedResponder& ScriptedResponder::onModal(std::function<void(QDialog*)> act)
{
    Step step{Kind::Modal};
    step.act = std::move(act);
    m_queue.push_back(std::move(step));
    return *this;
}

std::optional<ScriptedResponder::Step> ScriptedResponder::take(Kind kind, const QString& what)
{
    if (m_queue.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << ": " << what.toStdString();
        return std::nullopt;
    }
    // The step leaves the queue before its function runs, so a prompt raised inside that function
    // takes the step after it. A step of the wrong kind is used up too: with a question and a
    // message queued, an arriving message fails and removes the question, and the next message
    // matches.
    Step step = m_queue.front();
    m_queue.pop_front();
    if (step.kind != kind) {
        ADD_FAILURE() << "expected a " << kindName(int(step.kind)) << " but got a "
                      << kindName(int(kind)) << ": " << what.toStdString();
        return std::nullopt;
    }
    return step;
}

void ScriptedResponder::message(const QString& text, Prompt::Icon)
{
    // Recorded before the queue is asked, so an unexpected message still shows up in the list.
    messages << text;
    const auto step = take(Kind::Message, text);
    if (step && step->text) {
        EXPECT_EQ(step->text->toStdString(), text.toStdString());
    }
    if (step && step->whileShown)
        step->whileShown();
}

Prompt::Choice ScriptedResponder::question(const Prompt::Question& q)
{
    questions.push_back(q);
    const auto step = take(Kind::Question, q.message);
    if (step && step->whileShown)
        step->whileShown();
    // Without a matching step the test has already failed; Cancel only lets the program go on.
    return step ? step->choice : Prompt::Choice::Cancel;
}

QString ScriptedResponder::saveFile(const Prompt::FileRequest& r)
{
    fileRequests.push_back(r);
    const auto step = take(Kind::SaveFile, r.suggestedName);
    if (!step)
        return QString();
    // A scripted path wins. Otherwise folder /tmp and name a.pdf give /tmp/a.pdf, and an empty
    // folder gives the bare name.
    if (step->text)
        return *step->text;
    // Where the dialog opens, as the program's own dialog is given it.
    if (r.folder.isEmpty())
        return r.suggestedName;
    return r.folder + QLatin1Char('/') + r.suggestedName;
}

QString ScriptedResponder::openFile(const Prompt::FileRequest& r)
{
    fileRequests.push_back(r);
    const auto step = take(Kind::OpenFile, r.caption);
    return step ? step->text.value_or(QString()) : QString();
}

QString ScriptedResponder::chooseFolder(const Prompt::FileRequest& r)
{
    fileRequests.push_back(r);
    const auto step = take(Kind::Folder, r.caption);
    return step ? step->text.value_or(QString()) : QString();
}

bool ScriptedResponder::pageSetup(QPrinter*)
{
    const auto step = take(Kind::PageSetup, QString());
    return step && step->accept;
}

bool ScriptedResponder::printDialog(QPrinter* printer)
{
    const auto step = take(Kind::Print, QString());
    if (!step || !step->accept)
        return false;
    if (step->text && !step->text->isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(*step->text);
    }
    return true;
}

void ScriptedResponder::quit(int exitCode)
{
    // The first exit code stays; later calls do not replace it.
    if (!quitCode)
        quitCode = exitCode;
}

// The dialog is not executed here: the step's function works on it directly, and what it left as
// result() is returned. If that function called done(1), the caller gets 1.
int ScriptedResponder::runModal(QDialog* dialog)
{
    const QPointer<QDialog> guard(dialog);
    const auto step = take(Kind::Modal, dialog->windowTitle());
    if (step && step->act)
        step->act(dialog);
    // The function may have deleted the dialog, in which case the guard is null and the answer is
    // Rejected.
    return guard ? guard->result() : int(QDialog::Rejected);
}
