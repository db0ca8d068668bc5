#pragma once

// The one seam for everything modal: message boxes, three-button questions, file and
// folder choosers, page setup, beeps, opening a URL and quitting. The program shows real
// Qt dialogs; tests install a scripted responder so nothing blocks and every text is seen.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

class QDialog;
class QPrinter;
class QWidget;

namespace Prompt {

enum class Icon { None, Note, Caution, Stop, Question };

// Which button closed a question. Closing it without a button counts as Cancel.
enum class Choice { Default, Alternate, Cancel };

struct Question {
    Icon icon = Icon::Question;
    QString message;
    QString explanation;
    QString defaultCaption = QStringLiteral("OK");
    QString alternateCaption; // empty: no alternate button
    QString cancelCaption;    // empty: no cancel button; "-" : the platform's own caption
};

struct FileRequest {
    QString caption;
    QString suggestedName; // save: the file name offered; open: where to start
    QString filter;        // Qt filter text, empty for any file
    QString folder;        // starting folder
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual void message(const QString& text, Icon icon) = 0;
    virtual Choice question(const Question& q) = 0;
    virtual QString saveFile(const FileRequest& r) = 0; // empty: cancelled
    virtual QString openFile(const FileRequest& r) = 0; // empty: cancelled
    virtual QString chooseFolder(const FileRequest& r) = 0;
    virtual bool pageSetup(QPrinter* printer) = 0; // false: cancelled
    // The print dialog: printer, copies, pages. False: cancelled.
    virtual bool printDialog(QPrinter* printer) = 0;
    virtual void beep() = 0;
    virtual void openUrl(const QUrl& url) = 0;
    virtual void quit(int exitCode) = 0;
    // Runs a window of the program as a modal dialog; answers QDialog's result code.
    virtual int runModal(QDialog* dialog) = 0;
};

// The responder in use; the dialog responder unless a test installed another.
Responder& responder();
// Installs a responder (not owned) and returns the one it replaced; nullptr restores dialogs.
Responder* install(Responder* r);

// Convenience calls through the current responder.
void message(const QString& text, Icon icon = Icon::Note);
Choice question(const Question& q);
QString saveFile(const FileRequest& r);
QString openFile(const FileRequest& r);
QString chooseFolder(const FileRequest& r);
bool pageSetup(QPrinter* printer);
bool printDialog(QPrinter* printer);
void beep();
void openUrl(const QUrl& url);
void quit(int exitCode = 0);
int runModal(QDialog* dialog);

// While one lives, a message is not shown but kept, and the kept ones are shown, in order,
// when it is released (or goes): a run holds what it says while its transaction is open, so
// that no other station waits for the write lock while the office reads a box. A question
// cannot wait: it is the run's to hold. Holds nest; an inner one hands its messages to the
// outer one.
class HeldMessages {
public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    // Shows (or hands on) what was kept, and keeps nothing more.
    void release();

private:
    struct Kept {
        QString text;
        Icon icon;
    };
    std::vector<Kept> m_kept;
    HeldMessages* m_outer;
    bool m_holding = true;
    friend void message(const QString& text, Icon icon);
};

// Texts in this program break lines with a single carriage return; a dialog shows them
// as ordinary line breaks.
QString displayText(const QString& text);

// The responder the program uses: real Qt dialogs on the active window.
class DialogResponder : public Responder {
public:
    void message(const QString& text, Icon icon) override;
    Choice question(const Question& q) override;
    QString saveFile(const FileRequest& r) override;
    QString openFile(const FileRequest& r) override;
    QString chooseFolder(const FileRequest& r) override;
    bool pageSetup(QPrinter* printer) override;
    bool printDialog(QPrinter* printer) override;
    void beep() override;
    void openUrl(const QUrl& url) override;
    void quit(int exitCode) override;
    int runModal(QDialog* dialog) override;
};

} // namespace Prompt
