#include "tools/SIPPayments.h"

#include "common/Dates.h"

namespace SIPPayments {

namespace {
Source& source()
{
    static Source current;
    return current;
}
} // namespace

void setSource(Source next)
{
    source() = std::move(next);
}

Answer fetch(const QString& since)
{
    if (source())
        return source()(since);
    return {{}, Dates::sqlDateTime(Dates::now())};
}

} // namespace SIPPayments
