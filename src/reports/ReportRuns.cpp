#include "reports/ReportRuns.h"

#include "common/GeneralUtils.h"

namespace ReportRuns {

namespace {
QString choices(const QStringList& lines)
{
    const QString cr = GeneralUtils::CR();
    return QStringLiteral("Please choose one of the following: ") + cr + cr + lines.join(cr);
}
} // namespace

Prompt::Question retryDialog(const QString& message, bool skip)
{
    Prompt::Question ask;
    ask.icon = Prompt::Icon::Caution;
    ask.message = message;
    ask.defaultCaption = QStringLiteral("Try Again");
    ask.cancelCaption = QStringLiteral("Exit Post Process");
    if (skip) {
        ask.alternateCaption = QStringLiteral("Skip");
        ask.explanation = choices({QStringLiteral("1) Try Again"),
                                   QStringLiteral("2) Skip and check record later"),
                                   QStringLiteral("3) Exit Post Process with out saving chages")});
    } else {
        ask.explanation = choices({QStringLiteral("1) Try Again"),
                                   QStringLiteral("2) Exit Post Process with out saving chages")});
    }
    return ask;
}

} // namespace ReportRuns
