/*
 * Collects helpers that the program's windows share: saved window positions, waiting, the start of
 * the history range, texts of pending entries, manual pages, and money, date and centring helpers.
 * Most of them work on the fields of the one App object. ReadWindows() fills its position texts,
 * and MoveToSaved() turns such a pair of texts into a move only if SavedPosition() finds it
 * reachable on a current screen. What the user has to be told goes through Prompt, so an installed
 * responder sees it as well.
 */
#include "common/QZM.h"

#include "app/App.h"
#include "common/BoundedFile.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "store/KVB.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace QZM {

void ReadWindows()
{
    const BoundedFile::Read file =
        BoundedFile::read(Paths::programFile(QStringLiteral("Wnds.qzm")));
    // A refused file is reported and any state other than these two passes silently; in both cases
    // App's positions keep the values they had.
    if (file.state == BoundedFile::State::Read)
        ReadWindows(file.bytes);
    else if (file.state == BoundedFile::State::Refused)
        Prompt::message(file.refusal + QStringLiteral(" The windows open where new windows open."),
                        Prompt::Icon::Caution);
}

void ReadWindows(const QByteArray& bytes)
{
    class App& app = App();
    QString* const positions[] = {
        &app.WndDataL,          &app.WndDataT,          &app.WndMakeChangeL,
        &app.WndMakeChangeT,    &app.WndPrefsWndL,      &app.WndPrefsWndT,
        &app.WndDepositL,       &app.WndDepositT,       &app.WndDepositReportL,
        &app.WndDepositReportT, &app.WndLunchL,         &app.WndLunchT,
        &app.WndMealReportL,    &app.WndMealReportT,    &app.WndListsL,
        &app.WndListsT,         &app.WndHistoryL,       &app.WndHistoryT,
        &app.WndExportRecordsL, &app.WndExportRecordsT,
    };
    // A line ends at a carriage return, a line feed or both; a file may use either.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    // The pattern tries the pair "\r\n" first. Taken as two line ends, it would put an empty line
    // after each position and shift all that follow.
    const QStringList lines = QString::fromUtf8(bytes).split(lineEnd);
    qsizetype i = 0;
    // Each position is overwritten. When the file has fewer lines than the table has entries, the
    // rest become empty, which SavedPosition() reads as nothing saved when it is the top; extra
    // lines are ignored.
    for (QString* position : positions) {
        *position = i < lines.size() ? lines.at(i) : QString();
        ++i;
    }
}

std::optional<QPoint> SavedPosition(const QString& left, const QString& top, const QSize& size)
{
    // The top alone decides whether a position was saved; an empty left goes on to the number
    // reading below.
    if (top.isEmpty())
        return std::nullopt;
    const std::optional<int> x = Money::whole<int>(Money::readNumber(left));
    const std::optional<int> y = Money::whole<int>(Money::readNumber(top));
    if (!x || !y)
        return std::nullopt;
    // The top edge, as wide as the window, must meet a screen's usable area (reckoned wide
    // enough that a position near the largest coordinate cannot overflow).
    const qint64 right = qint64(*x) + std::max(size.width(), 1);
    // QRect's right() and bottom() are the last pixels inside, hence <=, while the window's right
    // is one past its last pixel, hence the strict >. For a screen starting at 0, a window 100
    // wide at x = -100 has right = 0 and is rejected; at -99 one pixel column shows and it is
    // accepted.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (*y >= area.top() && *y <= area.bottom() && *x <= area.right() && right > area.left())
            return QPoint(*x, *y);
    }
    return std::nullopt;
}

void MoveToSaved(QWidget* window, const QString& left, const QString& top)
{
    if (const std::optional<QPoint> at = SavedPosition(left, top, window->size()))
        window->move(*at);
}

std::array<std::array<qint64, 8>, 12> accucount{};
QString Track;

QString isLen(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString pad(qint64 number)
{
    return number < 10 ? QStringLiteral("0") + QString::number(number) : QString::number(number);
}

qint64 Inc(qint64 number)
{
    return number + 1;
}

QString Divider()
{
    return QString(QDir::separator());
}

namespace {
std::function<void(qint64)>& pauseWait()
{
    // A static inside the function is built on first use, so the hook can be set at any point of
    // start-up.
    static std::function<void(qint64)> wait;
    return wait;
}
} // namespace

void setPauseWait(std::function<void(qint64 ticks)> wait)
{
    pauseWait() = std::move(wait);
}

void Pause(qint64 ticks)
{
    if (ticks <= 0)
        return;
    // The replacement gets the raw ticks, not milliseconds, and is not called for zero or negative
    // ones.
    if (pauseWait()) {
        pauseWait()(ticks);
        return;
    }
    // A tick is a sixtieth of a second. Only the background thread runs meanwhile.
    const QDeadlineTimer deadline(ticks * 1000 / 60);
    // 30 ticks give 500 ms, and 1 tick gives 16, as the division rounds down. Sleeping in slices
    // of 1 to 10 ms keeps the loop from spinning; no events are processed here, so the calling
    // thread's windows stand still until the deadline.
    while (!deadline.hasExpired())
        QThread::msleep(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime())));
}

void ReadTeachers()
{
    // Without a store object the call does nothing, and the lists in App stay as they are.
    if (App().RDB)
        App().RDB->PrefsReadTeachers();
}

void ReadMessage()
{
    if (App().RDB)
        App().RDB->MessageRead();
}

QString Range()
{
    class App& app = App();
    QDate day = Dates::today();
    // Text that is no number reads as 0 and so takes the automatic branch, as do 30 and above. A
    // setting of 7 goes back seven days.
    const qint64 days = app.FlagKZPHistory.toLongLong();
    if (days >= 1 && days <= 29) {
        day = day.addDays(-days);
    } else {
        // With no open store the count is 0, which gives the longer range of 30 days. Exactly 1000
        // students still get 30; from 1001 on it is 15.
        const qint64 students =
            app.RDB && app.RDB->isOpen()
                ? app.RDB->CountStudentCursor(QStringLiteral("Select rowid, ID from Students"))
                : 0;
        day = day.addDays(students > 1000 ? -15 : -30);
    }
    return QLatin1Char('\'') + QString::number(day.year()) + QLatin1Char('-') + pad(day.month()) +
           QLatin1Char('-') + pad(day.day()) + QLatin1Char('\'');
}

QString AlaCarteItemLines(const QString& items)
{
    // Field 0 is the count and the items start at field 1.
    // "2:::a:*:Chips:*:0.75:::b:*:Milk:*:0.50" has three fields, and the second part of fields 1
    // and 2 gives the lines for Chips and Milk.
    const QStringList fields = items.split(QStringLiteral(":::"));
    // A count far beyond the fields the text has is not followed into endless blank lines.
    const qint64 count = std::min(Money::clampedRead(fields.value(0)), qint64(fields.size()));
    QString lines;
    // The limit includes field 0, so a count of 5 on three fields runs to i = 3. value() answers
    // an empty text past the end, which makes that last line blanks only.
    for (qint64 i = 1; i <= count; ++i)
        lines += QStringLiteral("     ") +
                 fields.value(qsizetype(i)).section(QStringLiteral(":*:"), 1, 1) + QChar(13);
    return lines;
}

void ShowAlaCarteItems(const QString& items)
{
    if (Money::readNumber(items.section(QStringLiteral(":::"), 0, 0)) >= 1)
        Prompt::message(QStringLiteral("Ala Carte Items:") + QChar(13) + AlaCarteItemLines(items));
}

Prompt::Question DeleteEntryQuestion(const QString& id, const QString& name, const QString& amount,
                                     const QString& items)
{
    const QChar cr(13);
    Prompt::Question question;
    question.icon = Prompt::Icon::Question;
    question.message = QStringLiteral("You are about to delete an entry");
    question.defaultCaption = QStringLiteral("Delete Entry");
    // The dash asks the dialog for the platform's own Cancel button.
    question.cancelCaption = QStringLiteral("-");
    question.explanation = QStringLiteral("Student ID = ") + id + cr +
                           QStringLiteral("Student Name = ") + name + cr +
                           QStringLiteral("Transaction = ") + amount + cr;
    // The carriage returns in this text become line breaks when the dialog passes it through
    // displayText().
    if (Money::readNumber(amount) > 0)
        question.explanation += QStringLiteral("Ala Carte Items:") + cr + AlaCarteItemLines(items);
    return question;
}

// Compares the whole title without regard to case and joins the page's path to the base with no
// separator between. An unknown title gives the base alone, so a help button still leads to the
// manual.
QString ManualUrl(const QString& title)
{
    static const std::pair<const char*, const char*> pages[] = {
        {"Breakfast Transactions", "doku.php?id=lunchroom_transactions"},
        {"Lunch Transactions", "doku.php?id=lunchroom_transactions"},
        {"Deposit", "doku.php?id=making_deposits"},
        {"Snack Transactions", "doku.php?id=lunchroom_transactions"},
        {"Account Manager", "doku.php?id=account_manager"},
        {"Family Manager", "doku.php?id=family_accounts"},
        {"List Wizard", "doku.php?id=list_wizard"},
        {"List Wizard Search", "doku.php?id=list_wizard"},
        {"ID Card Viewer", "doku.php?id=list_wizard#printing_id_cards"},
        {"PIN Generator", "doku.php?id=list_wizard#generate_random_pins"},
        {"Meal Stats", "doku.php?id=list_wizard#meal_stats"},
        {"History", "doku.php?id=account_history"},
        {"Summaries", "doku.php?id=monthly_summaries"},
        {"Last Report Manager", "doku.php?id=last_report_manager"},
        {"Preferences", "doku.php?id=preferences"},
        {"Backup and Restore Tables", "doku.php#backup_and_restore_tables"},
        {"Photo Size and Send", "doku.php?id=photo_size_send"},
        {"Class Lists", "doku.php?id=class_lists"},
        {"Connect Script",
         "doku.php?id=configurations_single_user_multi-user_multi-school&#connect_script"},
        {"Make Change", "doku.php?id=lunchroom_transactions#make_change"},
        {"Send Email", "doku.php?id=account_manager#sending_emails_from_the_account_manager"},
        {"Backup Files", "doku.php?id=making_backups"},
        {"Data Updater", "doku.php?id=editing_an_account"},
        {"Year-End File Clear", "doku.php?id=year_end_maintenance"},
        {"Snack Report", "doku.php?id=daily_reports#meal_reports"},
        {"Deposit Report", "doku.php?id=daily_reports#deposit_reports"},
        {"Lunch Report", "doku.php?id=daily_reports#meal_reports"},
        {"Breakfast Report", "doku.php?id=daily_reports#meal_reports"},
        {"Student Export Filter", "doku.php?id=list_wizard#exporting_data"},
        {"Email Wizard", "doku.php?id=list_wizard#email_wizard"},
        {"Reset Application Status", "doku.php?id=reset_applications"},
        {"Application Analysis", "doku.php?id=application_tracking"},
        {"Summary Adjustment", "doku.php?id=monthly_summaries#summary_report_adjustments"},
    };
    const QString root = App().Installation.manualLocation;
    for (const auto& [known, path] : pages) {
        if (title.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return root + QLatin1String(path);
    }
    return root;
}

void OpenManual(const QString& title)
{
    // Without a base, the address would be a bare page path that no browser can open.
    if (App().Installation.manualLocation.trimmed().isEmpty()) {
        // The message names the settings file by its native path, so that the user can find the
        // entry to fill in.
        Prompt::message(QStringLiteral("The manual cannot be opened: its address is not set "
                                       "(Support/ManualLocation in ") +
                            QDir::toNativeSeparators(InstallSettings::path()) +
                            QStringLiteral(")."),
                        Prompt::Icon::Caution);
        return;
    }
    Prompt::openUrl(QUrl(ManualUrl(title)));
}

} // namespace QZM

namespace Code {

QString Dollars(const QString& text)
{
    // Going through whole cents gives the same money format whatever way the number was typed.
    return Money::text(Money::toCents(text));
}

QString padDate(const QString& text)
{
    // "2024-3-7" becomes "2024-03-07"; parts that already have two digits stay as they are, and
    // anything after a third dash is dropped.
    const QStringList fields = text.split(QLatin1Char('-'));
    QString month = fields.value(1);
    QString day = fields.value(2);
    if (month.size() < 2)
        month.prepend(QLatin1Char('0'));
    if (day.size() < 2)
        day.prepend(QLatin1Char('0'));
    return fields.value(0) + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

void CenterStage(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    // The available area leaves out task bars and docks, so the window is centred in the space
    // left beside them.
    CenterStage(window, screen->availableGeometry().size());
}

void CenterStage(QWidget* window, const QSize& area)
{
    if (!window)
        return;
    // Starts from the present position, so an axis on which the window does not fit keeps its
    // coordinate while the other is still centred.
    QPoint at = window->pos();
    const int width = window->width();
    const int height = window->height();
    // Half the difference, rounded down: 201.5 places the window at 201.
    if (width < area.width())
        at.setX(int(std::floor(area.width() * 0.5 - width * 0.5)));
    // On an area 1080 high, a window of 600 goes to 540 - 300 + 20 = 260, a little below the
    // middle. One of 1060 fails the test, as 1082 is not below 1080, and keeps its y.
    if (height + 22 < area.height())
        at.setY(int(std::floor(area.height() * 0.5 - height * 0.5 + 20)));
    window->move(at);
}

} // namespace Code
