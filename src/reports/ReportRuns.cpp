#include "reports/ReportRuns.h"

#include "common/GeneralUtils.h"
#include "common/SavedText.h"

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

void saveLastReport(const QString& path, const QStringList& lines, const QString& kind)
{
    // An earlier file of the same name is replaced.
    const int error = SavedText::writeLines(path, lines);
    if (error == 0)
        return;
    Prompt::message(QStringLiteral("There was an error: ") + QString::number(error),
                    Prompt::Icon::Stop);
    Prompt::message(QStringLiteral("We were unable to create the Last ") + kind +
                        QStringLiteral(" Report. Please report the error to Ostrel."),
                    Prompt::Icon::Stop);
}

} // namespace ReportRuns
