#pragma once
#include <QString>
namespace QZM {
bool PrintLastMeal(const QString& file);
}
