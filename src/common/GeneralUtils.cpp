/*
 * Asks a question in a modal window and passes the answer through the shared AnswerResult, which
 * each new question overwrites. It also supplies one-character texts for key comparisons.
 */
#include "common/GeneralUtils.h"

#include "common/Answer.h"
#include "common/Prompt.h"

#include <QPointer>

namespace GeneralUtils {

QString AnswerResult;
QString AskReturnValue;

QString AnswerDlg(const QString& message, const QString& thirdCaption, const QString& cancelCaption,
                  const QString& defaultCaption)
{
    // If the window is destroyed while it runs, the pointer turns null and the delete below does
    // nothing.
    QPointer<Answer> window = new Answer;
    window->EditField1->setPlainText(Prompt::displayText(message));
    window->Btn3->setVisible(!thirdCaption.isEmpty());
    if (!thirdCaption.isEmpty())
        window->Btn3->setText(thirdCaption);
    window->Btn2->setVisible(!cancelCaption.isEmpty());
    if (!cancelCaption.isEmpty())
        window->Btn2->setText(cancelCaption);
    if (!defaultCaption.isEmpty())
        window->Btn1->setText(defaultCaption);
    // Cleared first, so closing without a button cannot return the previous answer.
    AnswerResult.clear();
    Prompt::runModal(window);
    delete window.data();
    return AnswerResult;
}

QString CR()
{
    return QString(QChar(13));
}

QString TAB()
{
    return QString(QChar(9));
}

QString Entr()
{
    return QString(QChar(3));
}

} // namespace GeneralUtils
