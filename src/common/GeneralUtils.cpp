// The three-button question and the one-character texts that windows compare keys with.

#include "common/Prompt.h"
#include "common/QZM.h"

namespace GeneralUtils {

QString AnswerResult;

QString AnswerDlg(const QString& message, const QString& left, const QString& middle,
                  const QString& right) {
    Prompt::Question q;
    q.icon = Prompt::Icon::None;
    q.message = message;
    q.defaultCaption = right.isEmpty() ? QStringLiteral("OK") : right;
    q.alternateCaption = left;
    q.cancelCaption = middle;
    AnswerResult.clear();
    switch (Prompt::question(q)) {
    case Prompt::Choice::Default:
        AnswerResult = q.defaultCaption;
        break;
    case Prompt::Choice::Alternate:
        AnswerResult = left;
        break;
    case Prompt::Choice::Cancel:
        // Closed without a button when there is no middle one.
        AnswerResult = middle;
        break;
    }
    return AnswerResult;
}

QString CR() {
    return QString(QChar(13));
}
QString TAB() {
    return QString(QChar(9));
}
QString Entr() {
    return QString(QChar(3));
}

} // namespace GeneralUtils
