/*
 * Routes each modal request, beep, URL and quit through one current responder: an installed one
 * or, while none is, the real Qt dialogs. The free functions that open something modal first pass
 * through beforeModal(), which lets typed input reach its window. Messages take one more step: a
 * chain of HeldMessages objects, headed by g_held and linked outwards through m_outer, may keep
 * them until release. The chain and the current responder are plain globals without a lock.
 */
#include "common/Prompt.h"

#include "common/WaitNotice.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>
#include <utility>

namespace Prompt {

namespace {
DialogResponder g_dialogs;
Responder* g_current = nullptr;

// A message names students and shows what they typed: its texts are plain, never markup.
void plainTexts(QMessageBox& box)
{
    // Reaches just the labels that exist at this moment, so a box must have all its texts set
    // before this runs.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Note:
        return QMessageBox::Information;
    case Icon::Caution:
        return QMessageBox::Warning;
    case Icon::Stop:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

Responder& responder()
{
    return g_current ? *g_current : g_dialogs;
}

Responder* install(Responder* r)
{
    // The old pointer is handed back so that the caller can install it again afterwards. It is
    // null when the dialogs were in use, and passing that null back restores them.
    Responder* old = g_current;
    g_current = r;
    return old;
}

namespace {
HeldMessages* g_held = nullptr;

// Whatever comes up next is modal: what was typed during a wait that has just ended reaches
// its window first, before the box blocks it.
Responder& beforeModal()
{
    WaitNotice::handOverTyped();
    return responder();
}
} // namespace

HeldMessages::HeldMessages() : m_outer(g_held)
{
    g_held = this;
}

HeldMessages::~HeldMessages()
{
    // Releasing comes before unlinking, because release() still follows m_outer to find the hold
    // that takes over the messages.
    release();
    // Released out of turn, an inner hold is no longer the innermost: it unlinks itself.
    for (HeldMessages** at = &g_held; *at; at = &(*at)->m_outer) {
        // The walk goes over the addresses of the links, so the head g_held and an m_outer in the
        // middle of the chain are unlinked by the same assignment.
        if (*at == this) {
            *at = m_outer;
            break;
        }
    }
}

void HeldMessages::release()
{
    // A second call does nothing, so the destructor may follow an explicit release().
    if (!m_holding)
        return;
    // Cleared before anything is shown: a box runs an event loop, and a message raised meanwhile
    // must not land in this hold again. The list is emptied by the exchange for the same reason,
    // so the loop below walks a copy that cannot change under it.
    m_holding = false;
    const std::vector<Kept> kept = std::exchange(m_kept, {});
    for (const Kept& one : kept) {
        // Handed to the next hold out, if one still holds.
        HeldMessages* outer = m_outer;
        // Holds that were already released stay linked until they are destroyed, so they are
        // skipped here.
        while (outer && !outer->m_holding)
            outer = outer->m_outer;
        if (outer) {
            outer->m_kept.push_back(one);
            continue;
        }
        beforeModal().message(one.text, one.icon);
    }
}

void message(const QString& text, Icon icon)
{
    // The innermost hold that still holds takes the message. With an inner hold released and the
    // outer one not, the text goes to the outer one; with none holding it is shown at once.
    for (HeldMessages* held = g_held; held; held = held->m_outer) {
        if (held->m_holding) {
            held->m_kept.push_back({text, icon});
            return;
        }
    }
    beforeModal().message(text, icon);
}
Choice question(const Question& q)
{
    return beforeModal().question(q);
}
QString saveFile(const FileRequest& r)
{
    return beforeModal().saveFile(r);
}
QString openFile(const FileRequest& r)
{
    return beforeModal().openFile(r);
}
QString chooseFolder(const FileRequest& r)
{
    return beforeModal().chooseFolder(r);
}
bool pageSetup(QPrinter* printer)
{
    return beforeModal().pageSetup(printer);
}
bool printDialog(QPrinter* printer)
{
    return beforeModal().printDialog(printer);
}
// Beeps, URLs and quitting open no modal window here, so these three go straight to the responder
// without handing over typed input.
void beep()
{
    responder().beep();
}
void openUrl(const QUrl& url)
{
    responder().openUrl(url);
}
void quit(int exitCode)
{
    responder().quit(exitCode);
}
int runModal(QDialog* dialog)
{
    return beforeModal().runModal(dialog);
}

QString displayText(const QString& text)
{
    QString shown = text;
    // The pair is replaced first. The other way round, "a\r\nb" would become two line breaks
    // instead of one.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void DialogResponder::message(const QString& text, Icon icon)
{
    QMessageBox box(boxIcon(icon), QApplication::applicationDisplayName(), displayText(text),
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    plainTexts(box);
    box.exec();
}

Choice DialogResponder::question(const Question& q)
{
    QMessageBox box(boxIcon(q.icon), QApplication::applicationDisplayName(), displayText(q.message),
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Set before plainTexts() runs, so that the explanation's label is switched to plain text too.
    if (!q.explanation.isEmpty())
        box.setInformativeText(displayText(q.explanation));
    plainTexts(box);
    QPushButton* def = box.addButton(q.defaultCaption, QMessageBox::AcceptRole);
    QPushButton* alt = q.alternateCaption.isEmpty()
                           ? nullptr
                           : box.addButton(q.alternateCaption, QMessageBox::DestructiveRole);
    QAbstractButton* cancel = nullptr;
    if (q.cancelCaption == QLatin1String("-"))
        cancel = box.addButton(QMessageBox::Cancel);
    else if (!q.cancelCaption.isEmpty())
        cancel = box.addButton(q.cancelCaption, QMessageBox::RejectRole);
    // Return presses the default button; Escape and the title bar's close button act as the cancel
    // button where there is one.
    box.setDefaultButton(def);
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == def)
        return Choice::Default;
    if (alt && clicked == alt)
        return Choice::Alternate;
    // A click on cancel, or a result that matches neither of the other buttons, ends here.
    return Choice::Cancel;
}

QString DialogResponder::saveFile(const FileRequest& r)
{
    QString start = r.folder;
    // Folder "C:/Docs" and name "a.txt" start the dialog at "C:/Docs/a.txt"; without a folder the
    // bare name is used, and without a name the folder alone.
    if (!r.suggestedName.isEmpty())
        start = start.isEmpty() ? r.suggestedName : start + QLatin1Char('/') + r.suggestedName;
    // The program decides about existing files itself, so the dialog must not ask.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), r.caption, start, r.filter,
                                        nullptr, QFileDialog::DontConfirmOverwrite);
}

QString DialogResponder::openFile(const FileRequest& r)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), r.caption, r.folder,
                                        r.filter);
}

QString DialogResponder::chooseFolder(const FileRequest& r)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), r.caption, r.folder);
}

bool DialogResponder::pageSetup(QPrinter* printer)
{
    QPageSetupDialog dialog(printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool DialogResponder::printDialog(QPrinter* printer)
{
    QPrintDialog dialog(printer, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

void DialogResponder::beep()
{
    QApplication::beep();
}

void DialogResponder::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

void DialogResponder::quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

int DialogResponder::runModal(QDialog* dialog)
{
    // The dialog is run but not deleted; it stays with the caller.
    return dialog->exec();
}

} // namespace Prompt
