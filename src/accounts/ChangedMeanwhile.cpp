#include "accounts/ChangedMeanwhile.h"

namespace ChangedMeanwhile {

QString text(const QString& record, const QString& openAgain, const std::vector<Field>& fields)
{
    QString said;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        const QString to = field.now.isEmpty()
                               ? QStringLiteral(" was cleared")
                               : (i == 0 ? QStringLiteral(" changed to ") : QStringLiteral(" to ")) +
                                     field.now;
        said += i == 0 ? QStringLiteral("The ") + field.caption + QStringLiteral(" of ") + record + to
                       : QStringLiteral(", and its ") + field.caption + to;
    }
    return said + (fields.size() > 1 ? QStringLiteral(",") : QString()) +
           QStringLiteral(" after it was opened. Nothing was saved. Open the ") + openAgain +
           QStringLiteral(" again and repeat the change.");
}

} // namespace ChangedMeanwhile
