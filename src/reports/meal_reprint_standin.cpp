// Until the meal reprint is part of the program, asking for it says so.

#include "reports/MealPrintout.h"

#include "common/Prompt.h"

namespace QZM {

bool PrintLastMeal(const QString& /*file*/)
{
    Prompt::message(QStringLiteral("This feature is not available yet."));
    return false;
}

} // namespace QZM
