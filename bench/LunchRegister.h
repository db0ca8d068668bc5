#pragma once

// The register of lunch opened on the store in use, as a cashier at lunch on a school day finds
// it; closed with the pointer, after which `closed` runs (to put back what the bench changed).

#include "app/App.h"
#include "common/Dates.h"
#include "register/Lunch.h"

#include <functional>
#include <memory>

namespace bench {

inline std::shared_ptr<Lunch> openLunchRegister(std::function<void()> closed = {})
{
    // The moment is made once: making a local date and time reads the zone, work that a
    // system clock read by the program does not repeat for each look at the day.
    Dates::setClock([moment = QDateTime(QDate(2022, 4, 7), QTime(11, 30))] { return moment; });
    class App& app = App();
    app.SetExternals();
    app.FamilyBalance = false;
    app.trans = QStringLiteral("L");
    app.Transaction = QStringLiteral("Lunch");
    return std::shared_ptr<Lunch>(new Lunch, [closed = std::move(closed)](Lunch* lunch) {
        lunch->close();
        delete lunch;
        if (closed)
            closed();
    });
}

} // namespace bench
