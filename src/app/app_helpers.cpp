// Money, dates, pricing and the small helpers every window shares.

#include "app/App.h"

#include "common/Dates.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

#include <algorithm>
#include <cmath>

// Handles money, dates and prices as text, turning them into numbers only on the way, and resets
// the shared fields. A price depends on the Status member: the status picks a row and the meal
// picks a table. ClearVariables empties Status, after which both price methods answer 0 until it
// is set again. StartWork sizes the Work table that ClearWork empties in place.
QString App::SDollars(const QString& amount)
{
    return Money::text(Money::toCents(QZM::isLen(amount)));
}

QString App::AddStrs(const QString& first, const QString& second)
{
    const double sum = Money::readNumber(first) + Money::readNumber(second);
    // A run adds one to its counts thousands of times: a whole sum is written as it is.
    if (std::abs(sum) < 1e15 && sum == std::trunc(sum))
        return QString::number(qint64(sum));
    // Plain decimal text: no exponent, no trailing zeros.
    QString text = QString::number(sum, 'f', 9);
    // Nine decimals put a point before these zeros, so the loop stops there and spares the whole
    // part: 1.25 and 2.5 give 3.750000000, then 3.75.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative sum such as -0.0000000001 is written -0.000000000 and cut down to -0.
    if (text == QLatin1String("-0") || text.isEmpty())
        text = QStringLiteral("0");
    return text;
}

// Cuts fixed positions out of MM/DD/YY and gives text that sorts by date: 03/15/24 becomes
// 20240315. Years 98 and 99 fall in the 1900s, 00 to 97 in the 2000s.
QString App::Reverse(const QString& date)
{
    const QString month = date.mid(0, 2);
    const QString day = date.mid(3, 2);
    const QString year = date.mid(6, 2);
    const QString century =
        Money::readNumber(year) < 98 ? QStringLiteral("20") : QStringLiteral("19");
    return century + year + month + day;
}

void App::RestoreDate()
{
    TodaysDate = Dates::now();
}

void App::Pause()
{
    QZM::Pause(180); // three seconds
}

void App::NilException(qint64 location, const QString& method)
{
    // A server that cannot be reached is no missing object: the store has said what happened.
    if (RDB && RDB->connectionLost())
        return;
    const QChar cr(13);
    // Only the ways of reaching the maker that the installation names.
    const QString email = Installation.supportEmail.trimmed();
    // The telephone part opens with "or" only when an email stands before it.
    const QString contact =
        (email.isEmpty() ? QString() : QStringLiteral(" via email ") + email) +
        Installation.supportContact((email.isEmpty() ? QString() : QStringLiteral(" or")) +
                                        QStringLiteral(" by telephone %1"),
                                    QString());
    Prompt::beep();
    Prompt::beep();
    Prompt::message(QStringLiteral("There has been an NilException error.") + cr +
                        QStringLiteral("Location: ") + QString::number(location) + cr +
                        QStringLiteral("Method: ") + method + cr + cr +
                        QStringLiteral("Please report this information to Ostrel") + contact +
                        QStringLiteral(". Thankyou."),
                    Prompt::Icon::Stop);
}

bool App::districtProgram() const
{
    return ProgramType.compare(QLatin1String("District"), Qt::CaseInsensitive) == 0;
}

bool App::emailtest(const QString& address)
{
    return address.size() >= 7 && address.contains(QLatin1Char('@')) &&
           address.contains(QLatin1Char('.'));
}

namespace {
// The row of each status code in every price table.
int priceRow(const QString& status)
{
    // The position is the index into a PriceRow, so reordering the codes would shift the prices;
    // r2 and R2 both give row 2.
    static const char* const codes[] = {"F", "R", "R2", "P1", "P2", "P3", "A", "CG", "AG", "P0"};
    const QString code = status.toUpper();
    for (int row = 0; row < 10; ++row) {
        if (code == QLatin1String(codes[row]))
            return row;
    }
    return -1;
}

QString price(const App::PriceRow* table, const QString& status)
{
    const int row = priceRow(status);
    // Tested before the row is used: -1 turned into size_t would be a huge index.
    if (!table || row < 0)
        return QStringLiteral("0");
    const QString& cell = (*table)[size_t(row)];
    return cell.isEmpty() ? QStringLiteral("0") : cell;
}
} // namespace

QString App::FigureMealPrice(const QString& meal)
{
    // Stays null for any other meal word, and price then gives 0.
    const PriceRow* table = nullptr;
    if (meal == QLatin1String("Breakfast"))
        table = &RatesBreak;
    else if (meal == QLatin1String("Lunch"))
        table = &RatesLunch;
    else if (meal == QLatin1String("Snack"))
        table = &RatesSnack;
    return price(table, Status);
}

QString App::FigureMilkPrice()
{
    return price(&RatesMilk, Status);
}

void App::ClearVariables()
{
    for (QString* field : {&Address,
                           &Ala_Carte,
                           &Balance,
                           &Blocked,
                           &Breakfasts,
                           &City,
                           &Deposit_Total,
                           &Extra,
                           &First,
                           &ID,
                           &Last,
                           &Last_Deposit,
                           &Last_Deposit_Date,
                           &Last_Transaction_Date,
                           &Lunches,
                           &Marked,
                           &Milks,
                           &Phone,
                           &Snacks,
                           &ST,
                           &Status,
                           &Teacher,
                           &Track,
                           &Zip})
        field->clear();
}

void App::ClearWork()
{
    // Both ends count, so 3001 rows are touched and Work must already hold that many.
    for (int row = 0; row <= 3000; ++row) {
        for (QString& cell : Work[size_t(row)])
            cell.clear();
    }
}

void App::StartWork(qint64 lastRow)
{
    // Rows count from 0, hence the one added: a last row of 5000 needs 5001. The old rows are
    // replaced by empty ones.
    Work.assign(size_t(std::max<qint64>(lastRow + 1, kWorkRows)), {});
}
