// The preferences window driven as the office uses it: opened from the launcher and the menu,
// edited tab by tab, closed (which saves), the live copies into App, the keys of the General
// and Teachers tabs, the test mail against a real SMTP server, and the saves that cannot run.

#include "support/PlatewellTest.h"
#include "support/SmtpTestServer.h"

#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "launcher/About.h"
#include "mail/UploadCURL.h"
#include "settings/PrefsWnd.h"
#include "settings/SettingsWindows.h"
#include "store/Credentials.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <map>

namespace {

// Runs each test against a data file and store of its own and judges the window by what stands in
// the Prefs and Message tables and in App. The helpers fall into three groups: put, column, prefs
// and pref go straight to the database, openFromLauncher and closeWindow drive the window's life,
// and typeInto and page stand in for the user's hands. The tests need the real store because a
// save happens only on the way out, through the window's close.
class PrefsWndTest : public PlatewellTest {
protected:
    void SetUp() override
    {
        // The base part comes first, then the data file, then the store that opens it. CodeFamily
        // is set before any window exists, because the family balance box is hidden in a window
        // opened without it, and the tab order expected further down counts that box.
        PlatewellTest::SetUp();
        createDataFile();
        openStore();
        app().CodeFamily = true;
        app()._ApplicationAddMenuHandlers();
        SettingsWindows::provide();
        // The second after the save is counted, not waited.
        QZM::setPauseWait([this](qint64 ticks) { pausedTicks += ticks; });
    }
    void TearDown() override
    {
        // The work windows go before the base fixture takes down its own part, the reverse of the
        // order in SetUp.
        WorkWindows::clear();
        PlatewellTest::TearDown();
    }

    // Adds a row and replaces nothing: a key put twice stands twice in the table, so a test that
    // wants another value for a key must update or delete the first row. App hears nothing of it;
    // the window or an explicit load has to read the row.
    void put(int key, const QString& value)
    {
        store().RBData->execute(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"),
                                {QString::number(key), value});
    }
    // Gives the first column of each row in the order of the query, and an empty list when no row
    // matches. A caller that cares about order must ask for it in the SQL.
    QStringList column(const QString& sql)
    {
        QStringList values;
        const auto rows = store().RBData->select(sql);
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            values << rows->text(0);
        return values;
    }
    // A snapshot as texts such as "104=1.00", in row order. Two snapshots are equal only if keys,
    // values and their order agree, which is how the failed saves show that they left the table as
    // it was.
    QStringList prefs()
    {
        return column(QStringLiteral("Select PNumber || '=' || PValue from Prefs order by rowid"));
    }
    // A missing key and a key with an empty value both compare equal to QString() here. Should a
    // key stand twice, the first row returned is the one seen.
    QString pref(int key)
    {
        return column(QStringLiteral("Select PValue from Prefs where PNumber = '%1'").arg(key))
            .value(0);
    }

    // Opens the window from the launcher's button, as the office does.
    PrefsWnd* openFromLauncher()
    {
        // Null when no window came up, so callers assert on the result before using it. The window
        // is made active because Qt gives keyboard focus only to widgets of the active window, and
        // the typing, Return and Tab checks depend on focus.
        About::instance()->PreferencesBtn->click();
        PrefsWnd* w = Windows::find<PrefsWnd>();
        if (w)
            QApplication::setActiveWindow(w);
        return w;
    }
    // Closes it through its close box; true when it went.
    static bool closeWindow(PrefsWnd* w)
    {
        // The guarded pointer turns null when the window is destroyed. Its deletion is posted as
        // an event, which would wait for a later turn of the event loop, so it is sent at once.
        // After true the caller's own pointer is dangling and must be fetched again; after false
        // the close was refused and the pointer still serves.
        QPointer<PrefsWnd> window(w);
        window->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }
    // Real key events, so that the fields' key handling runs as it does for a user. The text goes
    // in at the cursor and nothing is cleared first: a field that already holds something must be
    // emptied by the caller.
    static void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // Looks the tab up by its caption, so the tests don't depend on the order of the tabs. An
    // unknown caption leaves the current page in front. Call it before typing into a field of that
    // page, since a field on a page that isn't showing can't hold the focus.
    static void page(PrefsWnd* w, const char* caption)
    {
        for (int i = 0; i < w->PrefsPanel->count(); ++i) {
            if (w->PrefsPanel->tabText(i) == QLatin1String(caption))
                w->PrefsPanel->setCurrentIndex(i);
        }
    }

    // The sum of the waits the window asked for, in ticks; one save adds 60, the second it would
    // otherwise pause.
    qint64 pausedTicks = 0;
};

TEST_F(PrefsWndTest, OpensFromTheLauncherAndTheMenuAndEveryCloseSavesEveryTab)
{
    put(500, QStringLiteral("Adams"));
    // Key 338 holds which balance button is on. The stored 2 comes up as ShowNegBal, and the click
    // on ShowNoneBal below is saved as 3.
    put(338, QStringLiteral("2"));
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Preferences"));
    // WhichWindow is 5 while the preferences are open and 0 after they close. The menu item is off
    // for the same time, so the menu can't open a second window over the first.
    EXPECT_EQ(app().WhichWindow, 5);
    EXPECT_FALSE(DataEntryPreferences()->isEnabled());
    EXPECT_EQ(w->PrefsPanel->currentIndex(), 0);
    EXPECT_TRUE(w->ShowNegBal->isChecked());
    EXPECT_EQ(w->TeacherList->rows(), QStringList{QStringLiteral("Adams")});

    // General.
    w->UseTracksBtn->click();
    w->Track2Btn->click();
    typeInto(w->EFTrack2, QStringLiteral("Blue"));
    typeInto(w->EFFreeCode, QStringLiteral("FR"));
    typeInto(w->EFR2Code, QStringLiteral("R2"));
    w->GiveChangeBtn->click();
    w->ShowNoneBal->click();
    // Key 341 is expected as "012" after this typing, not "12". The round-trip test below keeps a
    // stored "7" as "7", so the save by itself pads nothing.
    typeInto(w->HistoryQTY, QStringLiteral("12"));
    typeInto(w->EFKZPHist, QStringLiteral("14"));
    // Rates.
    page(w, "Rates");
    // Rate field n is saved under key 101 + n, so field 23 goes to key 124. It is emptied first
    // because typing adds to what is there; "2.5" then becomes "2.50" when the focus moves on to
    // the name field.
    w->MR(23)->setText(QString());
    typeInto(w->MR(23), QStringLiteral("2.5"));
    w->AlaName(0)->setFocus(); // leaving the milk price formats it
    typeInto(w->AlaName(0), QStringLiteral("Chips"));
    typeInto(w->AlaPrice(0), QStringLiteral(".75"));
    // Teachers.
    page(w, "Teachers");
    typeInto(w->EFTeacher, QStringLiteral("Brown"));
    // Return adds the typed name below Adams, so the list is saved as 500 = Adams and 501 = Brown.
    QTest::keyClick(w->EFTeacher, Qt::Key_Return);
    w->BtnShortGrades->click();
    // Special.
    page(w, "Special");
    typeInto(w->MerchantID, QStringLiteral("M-1"));
    typeInto(w->MerchantCode, QStringLiteral("code 9"));
    typeInto(w->SNACSsingleCode, QStringLiteral("S750"));
    // Message.
    page(w, "Message");
    // The double quotes here and the apostrophes in the second line and in the password are there
    // on purpose: they would break a save that pasted values into its SQL text. The Return between
    // the lines is kept in the table as a carriage return and shown again as a newline.
    typeInto(w->message, QStringLiteral("Dear \"parent\","));
    QTest::keyClick(w->message, Qt::Key_Return);
    QTest::keyClicks(w->message, QStringLiteral("don't forget lunch money"));
    // Email Info.
    page(w, "Email Info");
    typeInto(w->smtpserver, QStringLiteral("smtp.school.example.org"));
    typeInto(w->Password, QStringLiteral("pw'1"));

    // Read before the close, as there is no window left to ask afterwards.
    const QPoint at = w->pos();
    ASSERT_TRUE(closeWindow(w));
    // The place is kept for the next opening in this run.
    EXPECT_EQ(app().WndPrefsWndT, QString::number(at.y()));
    EXPECT_EQ(app().WndPrefsWndL, QString::number(at.x()));
    EXPECT_EQ(pausedTicks, 60);
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_TRUE(DataEntryPreferences()->isEnabled());

    // Every key in the store's order, each once.
    QStringList expected;
    for (int i = 0; i < 40; ++i)
        expected << QString::number(101 + i);
    // Names and prices are saved in pairs, row by row: 201, 251, 202, 252 and so on up to 226,
    // 276.
    for (int i = 0; i < 26; ++i)
        expected << QString::number(201 + i) << QString::number(251 + i);
    // A list writes one key per row from its base key and nothing for its unused room, so two
    // teachers give just 500 and 501, and the 25 short grades below give 700 to 724. Reading back
    // by rowid compares the order of the inserts as well as the set of keys; a new preference must
    // be added here at the place where the save writes it.
    for (int k : {300, 301, 302, 303, 304, 305, 306, 311, 312, 313, 314, 315, 316, 320, 321,
                  322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336,
                  337, 338, 339, 340, 341, 342, 343, 344, 346, 347, 350, 351, 352, 353, 354,
                  355, 360, 361, 362, 363, 370, 400, 401, 410, 411, 412, 413, 414, 500, 501})
        expected << QString::number(k);
    for (int i = 0; i < 25; ++i)
        expected << QString::number(700 + i);
    for (int k : {750, 751, 752, 753, 754, 755, 756, 1000, 1001, 1002, 2000})
        expected << QString::number(k);
    EXPECT_EQ(column(QStringLiteral("Select PNumber from Prefs order by rowid")), expected);

    const struct {
        int key;
        const char* value;
    } saved[] = {{300, "1"},
                 {302, "1"},
                 {312, "Blue"},
                 {321, "FR"},
                 {329, "R2"},
                 {334, "1"},
                 {338, "3"},
                 {341, "012"},
                 {331, "14"},
                 {124, "2.50"},
                 {201, "Chips"},
                 {251, ".75"},
                 {500, "Adams"},
                 {501, "Brown"},
                 {700, "IU"},
                 {724, "US"},
                 {410, "M-1"},
                 {750, "S750"},
                 {350, "smtp.school.example.org"}};
    for (const auto& s : saved)
        EXPECT_EQ(pref(s.key), QLatin1String(s.value)) << s.key;
    // The credentials never stand in the clear.
    EXPECT_NE(pref(351), QStringLiteral("pw'1"));
    EXPECT_NE(pref(411), QStringLiteral("code 9"));
    EXPECT_EQ(column(QStringLiteral("Select Notes from Message")),
              QStringList{QStringLiteral("Dear \"parent\",\rdon't forget lunch money")});

    // The menu's Preferences opens a new window with what was saved.
    Menu()->dispatch(DataEntryPreferences());
    // The first window was destroyed by its close, so the pointer has to be looked up again. This
    // second opening reads what the save wrote: the protected password and merchant code must come
    // back as they were typed.
    w = Windows::find<PrefsWnd>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app().WhichWindow, 5);
    EXPECT_EQ(w->Password->text(), QStringLiteral("pw'1"));
    EXPECT_EQ(w->MerchantCode->text(), QStringLiteral("code 9"));
    EXPECT_EQ(w->message->toPlainText(),
              QStringLiteral("Dear \"parent\",\ndon't forget lunch money"));
    EXPECT_TRUE(w->ShowNoneBal->isChecked());
    EXPECT_EQ(w->GradeList->ListCount(), 25);
    ASSERT_TRUE(closeWindow(w));
}

// Fills the table with a value for each key, loads App from it, then opens and closes the window
// without touching a field. A value that the window formats, cuts or drops on the way through
// shows up as a difference between the two maps.
TEST_F(PrefsWndTest, OpeningAndClosingWithoutAnEditRewritesEveryKeyUnchanged)
{
    // Every key the window saves, each with a value of its own: prices never formatted, the
    // hidden "Other" price row, a history count beyond what may be typed, the hidden e-mail
    // messages, the off-window port and SSL box, the district boxes outside a district, keys
    // kept from App alone, an empty and a blank list row.
    std::map<int, QString> stored;
    // Gives "0", "1.5", "2.5", "3", "4.5" and so on. None has two decimals, so a save that
    // formatted prices nobody edited would be caught.
    for (int i = 0; i < 40; ++i)
        stored[101 + i] = i % 3 == 0 ? QString::number(i) : QStringLiteral("%1.5").arg(i);
    for (int i = 0; i < 26; ++i) {
        stored[201 + i] = QStringLiteral("Item \"%1\"'s").arg(i);
        // Prices "007", ".11", ".12" up to ".35" for rows 0 to 25: leading zeros and a missing
        // zero before the point must survive too.
        stored[251 + i] = i == 0 ? QStringLiteral("007") : QStringLiteral(".%1").arg(i + 10);
    }
    const char* const flags = "1010110110101";
    const int flagKeys[] = {301, 302, 303, 304, 305, 306, 320, 332, 333, 334, 335, 336, 337};
    // The string holds one character per entry of flagKeys, thirteen of each: 301 gets 1, 302 gets
    // 0, 320 gets 0 and 337 gets 1. A key added to the array needs its character as well, or the
    // loop reads past the digits.
    for (size_t i = 0; i < std::size(flagKeys); ++i)
        stored[flagKeys[i]] = QString(QLatin1Char(flags[i]));
    for (int t = 1; t <= 6; ++t)
        stored[310 + t] = QStringLiteral("Track %1").arg(t);
    for (int i = 0; i < 9; ++i)
        stored[321 + i] = QStringLiteral("S%1").arg(i);
    const std::pair<int, const char*> others[] = {{300, "1"},
                                                  {330, "M*"},
                                                  {331, "100"},
                                                  {338, "2"},
                                                  {339, "1"},
                                                  {340, "1"},
                                                  {341, "7"},
                                                  {342, "1"},
                                                  {343, "1"},
                                                  {344, "1"},
                                                  {346, "0"},
                                                  {347, "1"},
                                                  {350, "smtp.example.org"},
                                                  {352, "office"},
                                                  {353, "cook@example.org"},
                                                  {354, "extra@example.org"},
                                                  {355, "office@example.org"},
                                                  {360, "Line one\rLine \"two\""},
                                                  {361, "Don't\r\rforget"},
                                                  {362, "1"},
                                                  {363, "abc"},
                                                  {370, "1"},
                                                  {400, "/export"},
                                                  {401, "/import"},
                                                  {410, "M-77"},
                                                  {412, "2026-12-01 10:00:00"},
                                                  {413, "1"},
                                                  {414, "1"},
                                                  {500, "Adams"},
                                                  {501, "  "},
                                                  {502, "O'Hara"},
                                                  {700, "K"},
                                                  {701, "1"},
                                                  {750, "S750"},
                                                  {751, "S1"},
                                                  {752, ""},
                                                  {753, "S3"},
                                                  {754, "S4"},
                                                  {755, "S5"},
                                                  {756, "S6"},
                                                  {1000, ""},
                                                  {1001, " -- "},
                                                  {1002, ""},
                                                  {2000, "maps"}};
    for (const auto& [key, value] : others)
        stored[key] = QString::fromUtf8(value);
    // Keys 351 and 411 are not in the map: they are put separately in protected form and compared
    // by what they reveal.
    for (const auto& [key, value] : stored)
        put(key, value);
    // The credentials as an earlier save left them.
    put(351, Credentials::protect(QStringLiteral("351"), QStringLiteral("pw'1")));
    put(411, Credentials::protect(QStringLiteral("411"), QStringLiteral("code 9")));
    // A stored "2" is as on as "1"; the save writes "1".
    const int twos[] = {300, 362, 413};
    for (int key : twos)
        store().RBData->execute(QStringLiteral("Update Prefs set PValue = '2' where PNumber = ?"),
                                {QString::number(key)});
    const QString letter = QStringLiteral("Dear \"parent\",\rDon't forget\r\rlunch money.");
    store().RBData->execute(QStringLiteral("Insert into Message (Notes) values (?)"), {letter});
    // The rows were written straight into the table, so App still has its earlier values. Some
    // keys have no field in the window and are saved from App's copy; without these loads the
    // close would write the old copies over the rows under test.
    store().PerfsMassLoad();
    store().PrefsReadTeachers();
    store().PrefsRead();

    // Reads the whole table keyed by number, which drops the row order and folds duplicates into
    // one. Order and single occurrence are checked in the test before this one; here only the
    // values matter.
    const auto table = [this] {
        std::map<int, QString> values;
        const auto rows =
            store().RBData->select(QStringLiteral("Select PNumber, PValue from Prefs"));
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            values[rows->text(0).toInt()] = rows->text(1);
        return values;
    };
    // The second round starts from what the first save wrote, so a value that is stable only in
    // its original form, or that grows with each save, fails there.
    for (int round = 0; round < 2; ++round) {
        PrefsWnd* w = openFromLauncher();
        ASSERT_NE(w, nullptr);
        // The history count of 100 lies beyond the 0 to 30 that may be typed, yet it is shown and
        // kept whole: the bound acts on a key press, and none comes here.
        EXPECT_EQ(w->EFKZPHist->text(), QStringLiteral("100"));
        EXPECT_TRUE(w->UseSSLSMTP->isChecked());
        EXPECT_TRUE(w->SIPAutoCheck->isChecked());
        EXPECT_EQ(w->message->toPlainText(),
                  QStringLiteral("Dear \"parent\",\nDon't forget\n\nlunch money."));
        ASSERT_TRUE(closeWindow(w));

        std::map<int, QString> after = table();
        EXPECT_EQ(Credentials::reveal(QStringLiteral("351"), after[351]), QStringLiteral("pw'1"));
        EXPECT_EQ(Credentials::reveal(QStringLiteral("411"), after[411]), QStringLiteral("code 9"));
        EXPECT_TRUE(Credentials::isProtected(after[351]));
        EXPECT_TRUE(Credentials::isProtected(after[411]));
        // The two credentials are taken out after being checked by their revealed text and their
        // protected form, because the expected map knows nothing of the protected text.
        after.erase(351);
        after.erase(411);
        EXPECT_EQ(after, stored) << "round " << round;
        EXPECT_EQ(column(QStringLiteral("Select Notes from Message")), QStringList{letter});
    }
    // SQLite answers with the single row "ok" when it finds the database file intact.
    EXPECT_EQ(column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});

    // A stored key 338 the window knows no button for is kept; no key means no button.
    store().RBData->execute(QStringLiteral("Delete from Prefs where PNumber = '338'"));
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ShowAllBal->isChecked() || w->ShowNegBal->isChecked() ||
                 w->ShowNoneBal->isChecked());
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(338), QString());
}

// Separates the two times at which an edit takes effect: App and the launcher follow while the
// window is open, the Prefs table only at the close. The district type is set before opening so
// that the district boxes are offered in the first half.
TEST_F(PrefsWndTest, FieldsAndSwitchesThatActAtOnceReachAppAndTheLauncher)
{
    put(350, QStringLiteral("smtp.old.example.org"));
    put(412, QStringLiteral("2026-11-01"));
    app().ProgramType = QStringLiteral("District");
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    // isHidden tells whether the box itself was hidden, whichever tab is in front; isVisible would
    // also be false for a box on a page behind.
    EXPECT_FALSE(w->DistDepositBtn->isHidden());

    const struct {
        QLineEdit* field;
        QString* property;
    } copied[] = {{w->smtpserver, &app().smptServer}, {w->UserName, &app().UserName},
                  {w->Password, &app().Password},     {w->ReturnAddress, &app().ReturnAddress},
                  {w->TestAddrs, &app().TestEmail},   {w->Port, &app().port}};
    page(w, "Email Info");
    // Each field is followed through typing, a Backspace and a clear from code, so the copy in App
    // must track any change of the text and not just typed ones. The keys are sent straight to the
    // field, which is why this also works for the off-window port.
    for (const auto& c : copied) {
        c.field->clear();
        c.field->setFocus();
        QTest::keyClicks(c.field, QStringLiteral("ab"));
        EXPECT_EQ(*c.property, QStringLiteral("ab")) << c.field->objectName().toStdString();
        QTest::keyClick(c.field, Qt::Key_Backspace);
        EXPECT_EQ(*c.property, QStringLiteral("a"));
        c.field->clear();
        EXPECT_EQ(*c.property, QString());
    }
    // The hidden port and SSL box never take the focus from the user.
    EXPECT_EQ(w->Port->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w->UseSSLSMTP->focusPolicy(), Qt::NoFocus);

    page(w, "Special");
    w->SIPLastDeposit->clear();
    // The text is not checked as a date: whatever is typed goes to App and to the launcher's label
    // while the window is still open.
    typeInto(w->SIPLastDeposit, QStringLiteral("not a date"));
    EXPECT_EQ(app().SIPLast, QStringLiteral("not a date"));
    EXPECT_EQ(About::instance()->SIPLast->text(), QStringLiteral("not a date"));
    // The stored settings wait for the close.
    EXPECT_EQ(pref(350), QStringLiteral("smtp.old.example.org"));
    EXPECT_EQ(pref(412), QStringLiteral("2026-11-01"));

    page(w, "General");
    // Every switch with a handler copies into App at once; the save stores the same.
    const struct {
        QCheckBox* box;
        bool* flag;
    } switches[] = {
        {w->FamBalBtn, &app().FamilyBalance},       {w->Master2page, &app().Master2Pages},
        {w->smallWindow, &app().smallWindow},       {w->UseSSLSMTP, &app().UseSSLsmtp},
        {w->DistDepositBtn, &app().DistDep},        {w->DistMealReptBtn, &app().DistMealRept},
        {w->NoLunchDefault, &app().NoLunchDefault}, {w->PrintStatusOnReport, &app().PrintStatus}};
    for (const auto& s : switches) {
        // Three clicks take a box on, off and on again. That needs each box to start off, as it
        // does with none of these keys stored, and leaves it on so that the save has a "1" to
        // write.
        s.box->click();
        EXPECT_TRUE(*s.flag) << s.box->objectName().toStdString();
        s.box->click();
        EXPECT_FALSE(*s.flag);
        s.box->click();
    }
    ASSERT_TRUE(closeWindow(w));
    // The save must not disturb the copies either: the flags are read again after the close, and
    // then the eight keys, one per switch.
    for (const auto& s : switches)
        EXPECT_TRUE(*s.flag) << s.box->objectName().toStdString();
    for (int key : {339, 340, 342, 343, 346, 347, 362, 414})
        EXPECT_EQ(pref(key), QStringLiteral("1")) << key;
    EXPECT_EQ(About::instance()->SIPLast->text(), QStringLiteral("not a date"));

    // Outside a district the district's two boxes are not offered; without family accounts
    // the family balance is neither.
    app().ProgramType = QStringLiteral("Single");
    app().CodeFamily = false;
    w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->DistDepositBtn->isHidden());
    EXPECT_TRUE(w->DistMealReptBtn->isHidden());
    EXPECT_TRUE(w->FamBalBtn->isHidden());
    // The save above stored "1" for the family balance, yet without family accounts the hidden box
    // comes up off, and closing writes that "0" over key 339. This differs from the district
    // boxes, whose stored values the round-trip test finds unchanged outside a district.
    EXPECT_FALSE(w->FamBalBtn->isChecked());
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(339), QStringLiteral("0"));
}

TEST_F(PrefsWndTest, ReturnAndEnterMoveAlongTheStatusCodesAndHistoryDaysKeepTheirBounds)
{
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    // From Free the moves run Reduced, Pay1, Pay2, Pay3, Adult, GuestC, GuestA and back to Free.
    // R2 stands outside that ring: Return leads from it to Pay1, but no entry leads to it, and
    // Reduced skips it. Tab does stop there, as the list further down shows.
    const struct {
        QLineEdit* from;
        QLineEdit* to;
    } cycle[] = {{w->EFFreeCode, w->EFReducedCode}, {w->EFReducedCode, w->EFPay1Code},
                 {w->EFR2Code, w->EFPay1Code},      {w->EFPay1Code, w->EFPay2Code},
                 {w->EFPay2Code, w->EFPay3Code},    {w->EFPay3Code, w->EFAdultCode},
                 {w->EFAdultCode, w->EFGuestCCode}, {w->EFGuestCCode, w->EFGuestACode},
                 {w->EFGuestACode, w->EFFreeCode}};
    for (const auto& c : cycle) {
        // Both keys are tried, the keypad's Enter with the modifier a real keypad sends. The focus
        // is set back each time because the key before has moved it on.
        for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
            c.from->setFocus();
            QTest::keyClick(c.from, key,
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(c.to->hasFocus()) << c.from->objectName().toStdString();
        }
    }
    // Tab goes down each page as its controls stand, a block at a time: the tracks, the status
    // codes, the options, the balance buttons (one stop), the figures, the district and
    // register boxes; the district boxes are hidden here.
    const auto tabWalk = [](QWidget* first, qsizetype steps) {
        // Notes the name of the focused widget and then presses Tab, so the first name is the
        // starting widget itself and n steps give n names.
        QStringList names;
        first->setFocus();
        for (qsizetype i = 0; i < steps; ++i) {
            QWidget* at = QApplication::focusWidget();
            names << at->objectName();
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return names;
    };
    // The list ends with the name it began with, which shows that the order closes into a ring.
    // The entry before it, qt_tabwidget_tabbar, is the name Qt gives the tab bar inside a
    // QTabWidget.
    const QStringList general = {
        "UseTracksBtn",   "Track1Btn",           "EFTrack1",        "Track2Btn",
        "EFTrack2",       "Track3Btn",           "EFTrack3",        "Track4Btn",
        "EFTrack4",       "Track5Btn",           "EFTrack5",        "Track6Btn",
        "EFTrack6",       "ShowStatusBtn",       "EFFreeCode",      "EFReducedCode",
        "EFR2Code",       "EFPay1Code",          "EFPay2Code",      "EFPay3Code",
        "EFAdultCode",    "EFGuestCCode",        "EFGuestACode",    "SecondMealBtn",
        "SecondMilkBtn",  "GiveChangeBtn",       "ShowNotesBtn",    "ShowPicBtn",
        "ShowAllBal",     "FamBalBtn",           "Master2page",     "EFMealFlag",
        "HistoryQTY",     "EFKZPHist",           "DepositInFamily", "smallWindow",
        "NoLunchDefault", "PrintStatusOnReport", "PictureButton1",  "qt_tabwidget_tabbar",
        "UseTracksBtn"};
    EXPECT_EQ(tabWalk(w->UseTracksBtn, general.size()), general);
    page(w, "Teachers");
    EXPECT_EQ(tabWalk(w->BtnGenerateTeachers, 10),
              QStringList({"BtnGenerateTeachers", "BtnClearTeachers", "EFTeacher", "TeacherList",
                           "BtnGenerateGrades", "BtnShortGrades", "BtnLongGrades", "BtnClearGrades",
                           "EFGrade", "GradeList"}));
    page(w, "Email Info");
    EXPECT_EQ(tabWalk(w->smtpserver, 7),
              QStringList({"smtpserver", "UserName", "Password", "BevelButton7", "ReturnAddress",
                           "TestAddrs", "Send"}));
    page(w, "General");

    // The history days: a text beyond 0 to 30 goes at the next key, before the key acts.
    const struct {
        const char* held;
        Qt::Key key;
        const char* after;
    } history[] = {{"45", Qt::Key_7, "7"},     {"45", Qt::Key_Backspace, ""},
                   {"30", Qt::Key_Left, "30"}, {"0", Qt::Key_5, "05"},
                   {"-1", Qt::Key_2, "2"},     {"ab", Qt::Key_End, "ab"},
                   {"3", Qt::Key_1, "31"},     {"31", Qt::Key_1, "1"}};
    // The check looks at the text before the key, not at the result. "45" is out of range and
    // goes, so 7 leaves "7" and Backspace leaves nothing. "3" is in range, so 1 makes "31", which
    // stands until the next key clears it and leaves "1". "0" with 5 gives "05", and "ab" outlives
    // the End key.
    for (const auto& h : history) {
        w->EFKZPHist->setText(QLatin1String(h.held));
        w->EFKZPHist->setFocus();
        // Puts the cursor behind the text without selecting it, so the typed digit is added to the
        // text and doesn't replace it.
        w->EFKZPHist->end(false);
        QTest::keyClick(w->EFKZPHist, h.key);
        EXPECT_EQ(w->EFKZPHist->text(), QLatin1String(h.after)) << h.held << " " << h.key;
    }
    // Typing stops at two characters.
    w->EFKZPHist->clear();
    // The limit holds for keys alone. The round-trip test shows a stored "100" whole in this same
    // field, so a QLineEdit maxLength of 2, which also cuts text set from code, would not do.
    QTest::keyClicks(w->EFKZPHist, QStringLiteral("123"));
    EXPECT_EQ(w->EFKZPHist->text(), QStringLiteral("12"));
    ASSERT_TRUE(closeWindow(w));
}

TEST_F(PrefsWndTest, TeacherAndGradeListsTakeTypedGeneratedAndFixedRows)
{
    int id = 100;
    // Brown twice and one empty teacher: Generate must later give each name once, in order, with
    // the empty one as the first row.
    for (const char* teacher : {"Brown", "Adams", "Brown", ""}) {
        store().RBData->execute(
            QStringLiteral("Insert into Students (ID, Teacher, Grade) values (?, ?, '3')"),
            {QString::number(++id), QLatin1String(teacher)});
    }
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    page(w, "Teachers");
    EXPECT_EQ(w->TeacherList->headerItem()->text(0), QStringLiteral("Teachers"));
    EXPECT_EQ(w->GradeList->headerItem()->text(0), QStringLiteral("Grades"));

    // Return, Tab and Ctrl+J add the typed name; keypad Enter and an empty field add nothing.
    const struct {
        const char* typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool added;
    } keys[] = {{"Smith", Qt::Key_Return, Qt::NoModifier, true},
                {"Jones", Qt::Key_Enter, Qt::KeypadModifier, false},
                {"", Qt::Key_Return, Qt::NoModifier, false},
                {"Smith", Qt::Key_J, Qt::ControlModifier, true},
                {"  ", Qt::Key_Tab, Qt::NoModifier, true}};
    qint64 rows = 0;
    // The second Smith shows that duplicates are accepted, and the two blanks that only a truly
    // empty field is refused. The running count is asserted because the row checks after it rely
    // on it.
    for (const auto& k : keys) {
        w->EFTeacher->setText(QLatin1String(k.typed));
        w->EFTeacher->setFocus();
        QTest::keyClick(w->EFTeacher, k.key, k.modifiers);
        rows += k.added ? 1 : 0;
        ASSERT_EQ(w->TeacherList->ListCount(), rows) << k.typed << " " << k.key;
        if (k.added) {
            EXPECT_EQ(w->TeacherList->rows().last(), QLatin1String(k.typed));
            EXPECT_EQ(w->EFTeacher->text(), QString());
        }
        // Tab still moves on after adding; the other keys leave the focus in the field.
        EXPECT_EQ(QApplication::focusWidget(),
                  k.key == Qt::Key_Tab ? static_cast<QWidget*>(w->TeacherList) : w->EFTeacher);
    }
    EXPECT_EQ(w->TeacherList->rows(), QStringList({QStringLiteral("Smith"), QStringLiteral("Smith"),
                                                   QStringLiteral("  ")}));

    // A double-click removes the selected row; with none selected it beeps.
    w->TeacherList->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared. The double-click
    // then lands near the bottom of the view, below the three rows, where it meets no row.
    w->TeacherList->setCurrentItem(nullptr);
    QTest::mouseDClick(w->TeacherList->viewport(), Qt::LeftButton, {},
                       QPoint(10, w->TeacherList->viewport()->height() - 5));
    EXPECT_EQ(prompts->beeps, 1);
    EXPECT_EQ(w->TeacherList->ListCount(), 3);
    const QRect second = w->TeacherList->visualItemRect(w->TeacherList->topLevelItem(1));
    QTest::mouseClick(w->TeacherList->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(w->TeacherList->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(w->TeacherList->rows(), QStringList({QStringLiteral("Smith"), QStringLiteral("  ")}));

    // Generate replaces the list with the students' teachers and empties App's list at once.
    app().Teachers = {QString(), QStringLiteral("Old")};
    w->BtnGenerateTeachers->click();
    EXPECT_EQ(w->TeacherList->rows(),
              QStringList({QString(), QStringLiteral("Adams"), QStringLiteral("Brown")}));
    // Emptied means a list with one empty entry, not a list without entries: "Old" goes and the
    // empty entry at index 0 stays.
    EXPECT_EQ(app().Teachers, QStringList{QString()});

    // The fixed grade lists replace whatever was there.
    for (int i = 0; i < 40; ++i)
        w->GradeList->AddRow(QString::number(i));
    // Forty rows were put in first, more than the 25 of the fixed list, so rows left over from
    // before would show in the count.
    w->BtnShortGrades->click();
    EXPECT_EQ(w->GradeList->ListCount(), 25);
    EXPECT_EQ(w->GradeList->rows().first(), QStringLiteral("IU"));
    EXPECT_EQ(w->GradeList->rows().last(), QStringLiteral("US"));
    w->BtnLongGrades->click();
    EXPECT_EQ(w->GradeList->rows().first(), QStringLiteral("Infants (under 12 months)"));
    EXPECT_EQ(w->GradeList->rows().last(), QStringLiteral("Ungraded Secondary"));

    // A row dropped at the top lands there, never inside another row.
    w->GradeList->setCurrentItem(w->GradeList->topLevelItem(3));
    // Two pixels below the upper edge of the first row, so that the drop counts as above that row.
    // The row being moved is the one at index 3.
    const QPoint top =
        w->GradeList->visualItemRect(w->GradeList->topLevelItem(0)).topLeft() + QPoint(5, 2);
    w->GradeList->dropAt(top);
    // A row that accepted drops would let Qt nest the moved row as its child, where the count of
    // top-level rows would miss it. The count of 25 also shows that the row was moved, not copied.
    for (int row = 0; row < w->GradeList->ListCount(); ++row)
        EXPECT_FALSE(w->GradeList->topLevelItem(row)->flags() & Qt::ItemIsDropEnabled);
    EXPECT_EQ(w->GradeList->ListCount(), 25);
    EXPECT_EQ(w->GradeList->rows().first(), QStringLiteral("Special Ed for age 3 through 5"));
    EXPECT_EQ(w->GradeList->topLevelItem(0)->childCount(), 0);

    w->BtnClearTeachers->click();
    EXPECT_EQ(w->TeacherList->ListCount(), 0);
    ASSERT_TRUE(closeWindow(w));
    // Grades are saved in the order shown: the row dragged to the top takes key 700. The cleared
    // teacher list leaves no row at all between 500 and 699, the range its keys may fill.
    EXPECT_EQ(pref(700), QStringLiteral("Special Ed for age 3 through 5"));
    EXPECT_TRUE(column(QStringLiteral("Select PNumber from Prefs where PNumber between '500' "
                                      "and '699' and length(PNumber) = 3"))
                    .isEmpty());
}

// Each list has a fixed block of keys: 200 teachers from 500 to 699 and 50 grades from 700 to 749.
// Key 750 already belongs to another setting, so a row too many would run into a neighbour's key;
// the lists refuse it with a message instead.
TEST_F(PrefsWndTest, ListsStopAtTheRoomTheirKeysHave)
{
    // Teachers T000 to T202, padded to three digits so that text order is number order. Of the 203
    // the first 200 fit, the last being T199, and the message must speak of 3 left out.
    for (int i = 0; i < 203; ++i) {
        store().RBData->execute(
            QStringLiteral("Insert into Students (ID, Teacher) values (?, ?)"),
            {QString::number(1000 + i), QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0'))});
    }
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    page(w, "Teachers");
    prompts->onMessage();
    w->BtnGenerateTeachers->click();
    EXPECT_EQ(w->TeacherList->ListCount(), PrefsWnd::kTeacherRoom);
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("3 were left out")));
    EXPECT_EQ(w->TeacherList->rows().last(), QStringLiteral("T199"));

    prompts->onMessage();
    w->EFTeacher->setText(QStringLiteral("One more"));
    w->EFTeacher->setFocus();
    QTest::keyClick(w->EFTeacher, Qt::Key_Return);
    EXPECT_EQ(w->TeacherList->ListCount(), PrefsWnd::kTeacherRoom);
    EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("\"One more\" was not added")));

    for (int i = 0; i < PrefsWnd::kGradeRoom; ++i)
        w->GradeList->AddRow(QString::number(i));
    prompts->onMessage();
    w->EFGrade->setText(QStringLiteral("51st"));
    w->EFGrade->setFocus();
    QTest::keyClick(w->EFGrade, Qt::Key_Return);
    EXPECT_EQ(w->GradeList->ListCount(), PrefsWnd::kGradeRoom);
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(699), QStringLiteral("T199"));
    EXPECT_EQ(pref(749), QStringLiteral("49"));
}

TEST_F(PrefsWndTest, ResetALaCarteWithTheFocusInPriceA)
{
    put(201, QStringLiteral("Chips"));
    put(251, QStringLiteral("2.5"));
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    page(w, "Rates");
    // The button is clicked from code, which doesn't move the focus, so price A still has it while
    // the reset runs. The reset then moves it to the first name field, and leaving the price
    // formats it once more: it ends as ".00" where the other prices stay "0.00". Both forms are
    // saved as they stand.
    w->AlaPrice(0)->setFocus();
    w->Rates->BevelButton6->click();
    EXPECT_TRUE(w->AlaName(0)->hasFocus());
    EXPECT_EQ(w->AlaName(0)->text(), QString());
    EXPECT_EQ(w->AlaPrice(0)->text(), QStringLiteral(".00")); // formatted as the focus left it
    EXPECT_EQ(w->AlaPrice(1)->text(), QStringLiteral("0.00"));
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(251), QStringLiteral(".00"));
    EXPECT_EQ(pref(252), QStringLiteral("0.00"));
    // The register reads the rates again when it opens; App keeps its own until then.
    EXPECT_EQ(app().AlaItem[0], QStringLiteral("Chips"));
}

// ---- Test mail ---------------------------------------------------------------------------

class PrefsWndMailTest : public PrefsWndTest {
protected:
    // The window's Email Info tab filled for the test server, and the send waited out.
    // `typed`: the server text, "%1" standing for the port; the test server by its address.
    QString sendTest(PrefsWnd* w, const SmtpTestServer& server, const QString& password,
                     const QString& typed = QStringLiteral("127.0.0.1:%1"))
    {
        // The test server's certificate comes from its own authority, so App must be told of that
        // authority before the mail is sent over TLS.
        app().Installation.mailCertificateAuthorities = server.caFile();
        page(w, "Email Info");
        // A text without "%1" is passed as it is, since QString::arg complains when it finds no
        // place marker to fill.
        w->smtpserver->setText(typed.contains(QLatin1String("%1")) ? typed.arg(server.port())
                                                                   : typed);
        w->UserName->setText(QStringLiteral("office"));
        w->Password->setText(password);
        w->ReturnAddress->setText(QStringLiteral("office@school.example.org"));
        w->TestAddrs->setText(QStringLiteral("cook@school.example.org"));
        prompts->onMessage();
        QTest::mouseClick(w->Send, Qt::LeftButton);
        EXPECT_FALSE(w->Send->isEnabled()); // one test at a time
        // The running transfer is reached through the window's d; when the send was turned down on
        // the spot there is none and the message is already recorded. The spy can be attached
        // after the click because the end of the transfer is reported later, from the event loop.
        if (w->d) {
            QSignalSpy finished(w->d.data(), &UploadCURL::finished);
            EXPECT_TRUE(finished.wait(20000));
        }
        EXPECT_TRUE(w->Send->isEnabled());
        // The last message shown, or an empty text when there was none, so a send that says
        // nothing fails the caller's comparison and doesn't read outside the list.
        return prompts->messages.value(prompts->messages.size() - 1);
    }
};

TEST_F(PrefsWndMailTest, SendsTheTestMailOrSaysWhyNot)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), QStringLiteral("right pw"));
    ASSERT_TRUE(server.start());
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);

    EXPECT_EQ(sendTest(w, server, QStringLiteral("right pw")),
              QStringLiteral("Test emailwas sent. Please check your inbox in a few minutes."));
    ASSERT_EQ(server.messages().size(), 1);
    const SmtpTestServer::Received got = server.messages().first();
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.login, QStringLiteral("office"));
    EXPECT_EQ(got.from, QStringLiteral("office@school.example.org"));
    EXPECT_EQ(got.to, QStringList{QStringLiteral("cook@school.example.org")});
    EXPECT_EQ(got.header("Subject"), "Test Email");
    EXPECT_EQ(got.header("From"), "\"Admin\" <office@school.example.org>");
    EXPECT_EQ(got.header("To"), "\"Test Email\" <cook@school.example.org>");
    EXPECT_TRUE(
        got.body().startsWith("If you received this email the test worked. Congratulations."));

    // The exchange holds the login: the test leaves no trace of it in a file.
    EXPECT_FALSE(QFile::exists(programFile(UploadCURL::logFileName())));

    // What happened follows the code in words, with the server's reply.
    EXPECT_EQ(sendTest(w, server, QStringLiteral("wrong pw")),
              QStringLiteral("Error: 67Email failed to send.\r\rThe mail server refused the "
                             "login: check the User Name and Password.\rServer reply: 535 5.7.8 "
                             "Authentication credentials invalid"));
    // 67 is libcurl's code for a refused login. The count is still one: the second attempt
    // delivered nothing.
    EXPECT_EQ(server.messages().size(), 1);

    prompts->onMessage();
    w->BevelButton7->click();
    EXPECT_EQ(prompts->messages.last(),
              QStringLiteral("Error 67 can be related to two things that we have see so far:"
                             "\r\r1-Gmail requires that you open security to use apps that are "
                             "not approved by google. Check the manual for further details.\r\r"
                             "2-Gmail may restrict too many log-in attempts requiring you to try "
                             "back later after many emails have already been sent."));
    ASSERT_TRUE(closeWindow(w));
    // The test saved nothing of its own; the close saved the fields.
    EXPECT_EQ(pref(350), QStringLiteral("127.0.0.1:%1").arg(server.port()));
}

// A port after the colon in the server field decides, and the separate Port field counts only when
// there is none. Port is first set to 2, where the test server doesn't listen, so a successful
// send proves that the typed port was used.
TEST_F(PrefsWndMailTest, TheTestReadsTheServerAsTheOfficesMailDoes)
{
    SmtpTestServer server;
    server.requireLogin(QStringLiteral("office"), QStringLiteral("right pw"));
    ASSERT_TRUE(server.start());
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    const QString sent =
        QStringLiteral("Test emailwas sent. Please check your inbox in a few minutes.");
    // A port typed after the server wins over the stored one.
    w->Port->setText(QStringLiteral("2"));
    EXPECT_EQ(sendTest(w, server, QStringLiteral("right pw"), QStringLiteral("localhost:%1")),
              sent);
    // Without one the stored port is used, as every sender uses it.
    w->Port->setText(QString::number(server.port()));
    EXPECT_EQ(sendTest(w, server, QStringLiteral("right pw"), QStringLiteral("localhost")), sent);
    EXPECT_EQ(server.messages().size(), 2);
    ASSERT_TRUE(closeWindow(w));
}

TEST_F(PrefsWndMailTest, FieldsThatWouldChangeTheConversationAreRefusedByName)
{
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    // SMTP commands end at a line break, so a break inside an address would end one command and
    // begin another. Those texts, other control characters, angle brackets, a slash in the host
    // and a colon without a plain number after it are turned down, with a message that names the
    // field concerned.
    const struct {
        QLineEdit* field;
        const char* text;
        const char* named;
    } cases[] = {{w->smtpserver, "smtp.example.org\r\nRSET", "Outgoing Mail Server"},
                 {w->smtpserver, "not a host/path", "Outgoing Mail Server"},
                 {w->ReturnAddress, "a@b.org>\r\nRCPT TO:<x@y.org", "Reply Address"},
                 {w->TestAddrs, "x@y.org\nDATA", "Test Address"},
                 {w->TestAddrs, "<x@y.org>", "Test Address"},
                 {w->TestAddrs, "x@y.org\tDATA", "Test Address"},
                 {w->ReturnAddress, "a@b.org\x1b", "Reply Address"},
                 {w->smtpserver, "smtp.example.org\x7f", "Outgoing Mail Server"},
                 {w->smtpserver, "smtp.example.org:58x7", "port after the colon"},
                 {w->smtpserver, "smtp.example.org:", "port after the colon"}};
    for (const auto& c : cases) {
        // All three fields are made good again for each case, so the refusal can only come from
        // the one text under test.
        w->smtpserver->setText(QStringLiteral("smtp.example.org"));
        w->ReturnAddress->setText(QStringLiteral("office@example.org"));
        w->TestAddrs->setText(QStringLiteral("cook@example.org"));
        c.field->setText(QString::fromLatin1(c.text));
        prompts->onMessage();
        w->Send->click();
        EXPECT_TRUE(prompts->messages.last().contains(QLatin1String(c.named))) << c.text;
        EXPECT_TRUE(w->Send->isEnabled());
        // The refusal comes before any transfer is created: d is still null right after the click,
        // and no log file appears either.
        EXPECT_TRUE(w->d.isNull());
    }
    EXPECT_FALSE(QFile::exists(programFile(UploadCURL::logFileName())));
    ASSERT_TRUE(closeWindow(w));
}

TEST_F(PrefsWndMailTest, CloseWaitsForATestMailOnItsWay)
{
    SmtpTestServer server;
    // The server keeps back its answer to DATA, which leaves the transfer stuck half-way for as
    // long as the test needs.
    server.holdReplyTo = "DATA";
    ASSERT_TRUE(server.start());
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    app().Installation.mailCertificateAuthorities = server.caFile();
    w->smtpserver->setText(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    w->ReturnAddress->setText(QStringLiteral("office@school.example.org"));
    w->TestAddrs->setText(QStringLiteral("cook@school.example.org"));
    w->Send->click();
    ASSERT_TRUE(server.waitForHeld(1));
    EXPECT_FALSE(w->Send->isEnabled());
    // The close waits; the held reply comes while it does.
    QTimer::singleShot(200, &server, [&server] { server.release(); });
    // The expected message is announced before the close because it appears while the close is
    // still waiting. The timer can release the reply only if that wait keeps the event loop
    // turning; a close that simply blocked would never see the answer.
    prompts->onMessage(QStringLiteral("Test emailwas sent. Please check your inbox in a few "
                                      "minutes."));
    EXPECT_TRUE(closeWindow(w));
    EXPECT_EQ(server.messages().size(), 1);
}

// ---- Saves that cannot run ----------------------------------------------------------------

TEST_F(PrefsWndTest, APriceThatDoesNotReadKeepsTheWindowOpenOnItAndSavesNothing)
{
    // Key 104 is rate field 3, the one the message calls the Lunch price for Pay-1. The stored
    // "1.00" must outlive each refused close.
    put(104, QStringLiteral("1.00"));
    const QStringList before = prefs();
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    // A sign, an exponent and a comma. "1e9" is the telling one: a plain conversion to a number
    // would accept it.
    for (const char* typed : {"-1", "1e9", "2,50"}) {
        SCOPED_TRACE(typed);
        // Another tab is brought to the front first, so finding Rates in front afterwards is the
        // window's own doing.
        page(w, "General");
        w->MR(3)->setText(QLatin1String(typed));
        prompts->onMessage(QStringLiteral("The Lunch price for Pay-1 must be an amount of 0 or "
                                          "more, such as 12.50, with at most two decimals and "
                                          "no commas. Nothing was saved."));
        EXPECT_FALSE(closeWindow(w));
        // Nothing pending means that the announced message was really shown. The text also stays
        // as typed, so the office can mend it where the focus now stands.
        EXPECT_EQ(prompts->pending(), 0);
        EXPECT_EQ(prefs(), before);
        EXPECT_EQ(w->PrefsPanel->currentWidget(), w->Rates);
        EXPECT_EQ(w->focusWidget(), w->MR(3));
        EXPECT_EQ(w->MR(3)->text(), QLatin1String(typed));
    }
    w->MR(3)->setText(QStringLiteral("2.50"));
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(104), QStringLiteral("2.50"));
}

TEST_F(PrefsWndTest, ASaveThatCannotRunKeepsTheWindowAndTheStoredPreferences)
{
    put(101, QStringLiteral("1.00"));
    const QStringList before = prefs();
    PrefsWnd* w = openFromLauncher();
    ASSERT_NE(w, nullptr);
    w->MR(0)->setText(QStringLiteral("4.00"));

    // Another task's transaction is open (a report run waiting on a question).
    ASSERT_TRUE(store().RBData->execute(QStringLiteral("Begin Transaction")));
    prompts->onMessage();
    EXPECT_FALSE(closeWindow(w));
    EXPECT_TRUE(w->isVisible());
    // SQLite allows one transaction at a time on a connection. The save must step back without
    // committing or rolling back the one it found open, which belongs to somebody else.
    EXPECT_TRUE(store().RBData->inTransaction());
    ASSERT_TRUE(store().RBData->execute(QStringLiteral("Rollback")));
    EXPECT_EQ(prefs(), before);

    // A save that fails half-way: the office keeps its edits unless it chooses otherwise.
    ASSERT_TRUE(store().RBData->execute(
        QStringLiteral("Create Trigger nokey Before Insert On Prefs When NEW.PNumber = '300' "
                       "Begin Select Raise(Abort, 'refused'); End")));
    // The trigger refuses key 300, which is written after the rates and the a la carte rows, so
    // the save fails with rows already changed. Two messages and a question follow. The default
    // answer keeps the window with its edits, and the table must be back to "1.00" for key 101.
    prompts->onMessage().onMessage().onQuestion(Prompt::Choice::Default);
    EXPECT_FALSE(closeWindow(w));
    EXPECT_EQ(prefs(), before);
    EXPECT_EQ(w->MR(0)->text(), QStringLiteral("4.00"));
    EXPECT_EQ(app().WhichWindow, 5);

    // The other answer gives the edits up: the window closes, the stored preferences stay as they
    // were, and WhichWindow returns to 0 as after a normal close.
    prompts->onMessage().onMessage().onQuestion(Prompt::Choice::Alternate);
    EXPECT_TRUE(closeWindow(w));
    EXPECT_EQ(prefs(), before);
    EXPECT_EQ(app().WhichWindow, 0);
}

} // namespace
