#include "common/QZM.h"

#include "app/App.h"
#include "common/Paths.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace QZM {

void ReadWindows()
{
    QFile file(Paths::programFile(QStringLiteral("Wnds.qzm")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    class App& app = App();
    QString* const positions[] = {
        &app.WndDataL,          &app.WndDataT,          &app.WndMakeChangeL, &app.WndMakeChangeT,
        &app.WndPrefsWndL,      &app.WndPrefsWndT,      &app.WndDepositL,    &app.WndDepositT,
        &app.WndDepositReportL, &app.WndDepositReportT, &app.WndLunchL,      &app.WndLunchT,
        &app.WndMealReportL,    &app.WndMealReportT,    &app.WndListsL,      &app.WndListsT,
        &app.WndHistoryL,       &app.WndHistoryT,       &app.WndExportRecordsL,
        &app.WndExportRecordsT,
    };
    for (QString* position : positions) {
        QString line = file.atEnd() ? QString() : QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        *position = line;
    }
}

QString isLen(const QString& text) { return text.isEmpty() ? QStringLiteral("0") : text; }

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

} // namespace QZM

namespace Code {

void CenterStage(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint at = window->pos();
    const int width = window->width();
    const int height = window->height();
    if (width < area.width())
        at.setX(area.width() / 2 - width / 2);
    if (height + 22 < area.height())
        at.setY(area.height() / 2 - height / 2 + 20);
    window->move(at);
}

} // namespace Code
