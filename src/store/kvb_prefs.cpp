// The preferences: the Prefs table and its cache, loading into App, the save from the
// preferences window, the letter message, and the teacher and grade lists.

#include "store/KVB.h"

#include "app/App.h"
#include "common/Money.h"
#include "store/Credentials.h"
#include "store/StoreNotices.h"
#include "store/StoreTransaction.h"

#include <QDate>

namespace {
const QChar kCR(13);

// The key ranges of the two lists; the keys after them belong to other settings.
constexpr int kFirstTeacherKey = 500;
// The room of a list is also its limit. Teachers use keys 500 to 699 (500 + 200 = 700, where the
// grades begin), and the loops that read the keys and the size check in PrefsWrite both rely on
// this number.
constexpr int kTeacherRoom = 200;
constexpr int kFirstGradeKey = 700;
// Grades use keys 700 to 749. Key 750 already holds the SNACS single code, so more room here would
// make the two overlap.
constexpr int kGradeRoom = 50;

// The values under these two keys are stored in protected form, so they are read through
// loadCredential and written through credentialToStore. PrefsWrite adds them under the plain
// numbers 351 and 411, which must stay equal to these texts.
const QString kPasswordKey = QStringLiteral("351");
const QString kMerchantCodeKey = QStringLiteral("411");

QString key(int number)
{
    return QString::number(number);
}

// The SNACS codes of tracks 1 to 6.
std::array<QString*, 6> snacsCodes(class App& app)
{
    // The pointers lead into app itself, so assigning through them changes the settings. PrefsRead
    // and PrefsWrite both use this order, which ties track t (counted from 0) to key 751 + t.
    return {&app.SNACSCode1, &app.SNACSCode2, &app.SNACSCode3,
            &app.SNACSCode4, &app.SNACSCode5, &app.SNACSCode6};
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The load rules: a flag is on when the number at the start of the text is above zero; a
// count is that number without its fraction.
bool flag(const QString& text)
{
    return Money::readNumber(text) > 0;
}
qint64 count(const QString& text)
{
    return Money::clampedRead(text);
}

// The later of two last-payment texts as stored ("2026-12-01", maybe followed by a time); a
// text that starts with no date counts as the earlier, and on a tie the first stays.
QString laterPaymentDate(const QString& first, const QString& second)
{
    // Only the part before the first blank is parsed, so a time after the date doesn't make the
    // day invalid.
    const auto day = [](const QString& text) {
        return QDate::fromString(text.trimmed().section(QLatin1Char(' '), 0, 0), Qt::ISODate);
    };
    const QDate a = day(first);
    const QDate b = day(second);
    if (!b.isValid() || (a.isValid() && a > b))
        return first;
    if (!a.isValid() || b > a)
        return second;
    // Both texts name the same day, or neither starts with a date, so the texts themselves decide.
    // For one day stored once bare and once with a time, the longer text compares as greater and
    // the time is kept.
    return second.trimmed() > first.trimmed() ? second : first;
}
} // namespace

// ---- Cache and single keys --------------------------------------------------------------

void KVB::PerfsMassLoad()
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select rowid,PNumber, PValue from Prefs"));
    if (!rows) {
        // The cache keeps the last good load rather than emptying every setting of the run.
        CheckError(QStringLiteral("PerfsMassLoad"), 1);
        return;
    }
    // The old entries go only once the new rows are in hand. Column 0 of the result is the rowid,
    // so the key and its value are columns 1 and 2.
    PerfsLoad.clear();
    PerfsLoad.reserve(size_t(rows->rowCount()));
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        PerfsLoad.emplace_back(rows->text(1), rows->text(2));
}

// Answers from the PerfsLoad cache, not from the table. PerfAdd writes only to the table, so its
// new value is found here only after the cache has been filled again. A key that is absent gives
// an empty text, just like a key stored with an empty value.
QString KVB::GetPerf(const QString& key)
{
    ServerConnectCheck();
    // The first row in table order wins, as the table may hold a key twice.
    for (const auto& [number, value] : PerfsLoad) {
        if (number == key)
            return value;
    }
    return {};
}

bool KVB::PerfAdd(const QString& key, const QString& value)
{
    ServerConnectCheck();
    if (!isOpen())
        return false;
    // Delete and insert together, so a failed insert never leaves the key missing.
    StoreTransaction transaction(RBData.get(), QStringLiteral("PerfAdd"));
    // The delete removes every row of the key, so duplicates end here and one row is left after
    // the insert. Each step runs only if the one before it succeeded.
    const bool deleted =
        transaction.begun() &&
        RBData->execute(QStringLiteral("Delete from Prefs where PNumber = ?"), {key});
    const bool inserted = deleted && RBData->insertRecord(QStringLiteral("Prefs"),
                                                          {{QStringLiteral("PNumber"), key},
                                                           {QStringLiteral("PValue"), value}});
    if (inserted && transaction.commit())
        return true;
    StoreNotices::message(QStringLiteral("There is an error Writing Perfs:") + kCR +
                              QStringLiteral("error number: ") +
                              QString::number(RBData->errorCode()) + kCR +
                              QStringLiteral("Location ") + key + kCR +
                              QStringLiteral("Message: ") + RBData->errorMessage(),
                          StoreNotices::Kind::Stop);
    return false;
}

// Writes App().ImportMaps back to key 2000, the key PrefsRead loads it from. The result of the
// lambda tells writeAsOne whether the work succeeded.
void KVB::ImportMapsSave()
{
    ServerConnectCheck();
    if (!isOpen())
        return;
    writeAsOne(QStringLiteral("ImportMapsSave"), 1, [&] {
        if (RBData->execute(QStringLiteral("Update Prefs set PValue = ? where PNumber = '2000'"),
                            {App().ImportMaps}))
            return true;
        showEngineMessage();
        return false;
    });
}

// ---- Loading into App ---------------------------------------------------------------------

void KVB::PrefsRead(const std::function<void(const QString&)>& showLastPayment)
{
    ServerConnectCheck();
    // The word class is needed because App is also the name of the function that returns the
    // object, and that function hides the class name.
    class App& app = App();
    app.trackYesNo = flag(GetPerf(key(300)));
    // TrackNo and Tracks count from 1, so track 1 has its switch at key 301 and its text at 311.
    // Entry 0 is not touched. The arrays of the preferences form count from 0 and reach the same
    // keys with 301 + t and 311 + t.
    for (size_t t = 1; t <= 6; ++t)
        app.TrackNo[t] = flag(GetPerf(key(300 + int(t)))) ? 1 : 0;
    for (size_t t = 1; t <= 6; ++t)
        app.Tracks[t] = GetPerf(key(310 + int(t)));

    app.ShowStatus = flag(GetPerf(key(320)));
    // The position in this array decides the key: StatFree is 321 and StatR2, the ninth, is 329.
    // The codes array in PrefsWrite must keep the same order, or a save followed by a load would
    // swap the codes.
    QString* const codes[] = {&app.StatFree,   &app.StatReduced, &app.StatP1,
                              &app.StatP2,     &app.StatP3,      &app.StatAdult,
                              &app.StatGChild, &app.StatGAdult,  &app.StatR2};
    for (int i = 0; i < 9; ++i)
        *codes[i] = GetPerf(key(321 + i));

    app.FlagMeal = GetPerf(key(330));
    app.FlagKZPHistory = GetPerf(key(331));
    // Again the position gives the key, from 332 for Flag2Meal to 337 for FlagShowPic. PrefsWrite
    // adds these six keys one by one, so a new order here needs the same change there.
    bool* const flags[] = {&app.Flag2Meal,     &app.Flag2Milk,    &app.FlagGiveChange,
                           &app.FlagShowNotes, &app.FlagMonthEnd, &app.FlagShowPic};
    for (int i = 0; i < 6; ++i)
        *flags[i] = flag(GetPerf(key(332 + i)));
    app.ShowBalanceDefault = GetPerf(key(338));
    // An installation without family accounts never turns their balance on.
    app.FamilyBalance = app.CodeFamily && flag(GetPerf(key(339)));

    app.Master2Pages = flag(GetPerf(key(340)));
    app.PrintHistoryQty = count(GetPerf(key(341)));
    app.DistDep = flag(GetPerf(key(342)));
    app.DistMealRept = flag(GetPerf(key(343)));
    app.DepositInFamily = flag(GetPerf(key(344)));
    app.smallWindow = flag(GetPerf(key(346)));
    app.NoLunchDefault = flag(GetPerf(key(347)));

    app.smptServer = GetPerf(key(350));
    app.Password = loadCredential(kPasswordKey);
    app.UserName = GetPerf(key(352));
    app.TestEmail = GetPerf(key(353));
    app.AdditionalRecipants = GetPerf(key(354));
    app.ReturnAddress = GetPerf(key(355));
    app.EmailMsg1 = GetPerf(key(360));
    app.EmailMsg2 = GetPerf(key(361));
    app.port = GetPerf(key(363));
    app.UseSSLsmtp = flag(GetPerf(key(362)));
    app.PTLog = flag(GetPerf(key(370)));

    app.PSExportLocation = GetPerf(key(400));
    app.PSImportLocation = GetPerf(key(401));
    app.MerchantID = GetPerf(key(410));
    app.MerchantCode = loadCredential(kMerchantCodeKey);
    app.SIPLast = GetPerf(key(412));
    app.SIPAutoCheck = flag(GetPerf(key(413)));
    app.PrintStatus = flag(GetPerf(key(414)));

    // The list starts with one empty entry, so the first name is at index 1. Empty keys are
    // skipped, and an index therefore need not match its key: with names only at 500 and 502, the
    // second name is at index 2.
    app.Teachers = QStringList{QString()};
    for (int k = kFirstTeacherKey; k < kFirstTeacherKey + kTeacherRoom; ++k) {
        const QString name = GetPerf(key(k));
        if (!name.isEmpty())
            app.Teachers << name;
    }

    app.SNACSSingleCode = GetPerf(key(750));
    for (int t = 0; t < 6; ++t)
        *snacsCodes(app)[size_t(t)] = GetPerf(key(751 + t));

    // The callback is optional, and calling an empty std::function would throw.
    if (showLastPayment)
        showLastPayment(app.SIPLast);
    app.ImportMaps = GetPerf(key(2000));
}

// Fills the price tables in App from the cache. Each of the four rate tables takes ten keys in a
// row, the same 101 to 140 that PrefsWrite fills from form.MR: RatesMilk[3] is key 124, which is
// MR[23] in the form.
void KVB::PrefsReadRates()
{
    ServerConnectCheck();
    class App& app = App();
    for (int row = 0; row <= 9; ++row) {
        app.RatesLunch[size_t(row)] = GetPerf(key(101 + row));
        app.RatesBreak[size_t(row)] = GetPerf(key(111 + row));
        app.RatesMilk[size_t(row)] = GetPerf(key(121 + row));
        app.RatesSnack[size_t(row)] = GetPerf(key(131 + row));
    }
    // The 26 names use keys 201 to 226 and their amounts 251 to 276, so a name and its amount are
    // always 50 apart.
    for (int item = 0; item <= 25; ++item) {
        app.AlaItem[size_t(item)] = GetPerf(key(201 + item));
        app.AlaAmt[size_t(item)] = GetPerf(key(251 + item));
    }
}

// Rebuilds both lists from the cache, each with an empty first entry.
void KVB::PrefsReadTeachers()
{
    ServerConnectCheck();
    class App& app = App();
    app.Teachers = QStringList{QString()};
    app.Grades = QStringList{QString()};
    for (int k = kFirstTeacherKey; k < kFirstTeacherKey + kTeacherRoom; ++k) {
        const QString name = GetPerf(key(k));
        // A teacher name needs at least two characters to be listed, while a grade below needs
        // only one, so a grade such as "5" is kept.
        if (name.size() >= 2)
            app.Teachers << name;
    }
    for (int k = kFirstGradeKey; k < kFirstGradeKey + kGradeRoom; ++k) {
        const QString grade = GetPerf(key(k));
        if (!grade.isEmpty())
            app.Grades << grade;
    }
}

QString KVB::loadCredential(const QString& key)
{
    const QString stored = GetPerf(key);
    const QString text = Credentials::reveal(key, stored);
    // An empty result from a text that is still protected means that it could not be opened here.
    // The stored text is remembered so that credentialToStore can put it back. In the other case
    // an entry left from an earlier load is dropped, as it would otherwise stand in for a field
    // emptied on purpose.
    if (text.isEmpty() && Credentials::isProtected(stored))
        m_sealedElsewhere[key] = stored;
    else
        m_sealedElsewhere.erase(key);
    return text;
}

// Chooses the text to store for a credential field. An empty field whose stored text could not be
// opened returns that text unchanged, so saving other preferences doesn't wipe it. Anything typed
// replaces it and is protected anew.
QString KVB::credentialToStore(const QString& key, const QString& typed)
{
    const auto sealed = m_sealedElsewhere.find(key);
    if (typed.isEmpty() && sealed != m_sealedElsewhere.end())
        return sealed->second;
    return Credentials::protect(key, typed);
}

// ---- The save ---------------------------------------------------------------------------

KVB::PrefsSaved KVB::PrefsWrite(const PrefsForm& form,
                                const std::function<void(const QString&)>& showLastPaymentText)
{
    ServerConnectCheck();
    class App& app = App();
    // Every way out of the save ends with this call, so the window shows the date App holds: the
    // old one after a refusal or failure, the newly stored one after success.
    const auto showLastPayment = [&] {
        if (showLastPaymentText)
            showLastPaymentText(app.SIPLast);
    };

    // The save is a transaction of its own: committing here would commit half of another
    // operation's work (a report run waiting on a question), so it waits for that to end.
    if (isOpen() && RBData->inTransaction()) {
        StoreNotices::message(
            QStringLiteral("The preferences were not saved: another task is still "
                           "writing to the data file.") +
                kCR + QStringLiteral("Close the preferences again when it has finished."),
            StoreNotices::Kind::Caution);
        showLastPayment();
        return PrefsSaved::OtherWorkOpen;
    }

    // Longer lists would run into the keys of other settings.
    if (form.TeacherList.size() > kTeacherRoom || form.GradeList.size() > kGradeRoom) {
        const bool teachers = form.TeacherList.size() > kTeacherRoom;
        StoreNotices::message(QStringLiteral("The preferences were not saved.") + kCR +
                                  (teachers
                                       ? QStringLiteral("The teacher list can hold %1 names; it "
                                                        "holds %2.")
                                             .arg(kTeacherRoom)
                                             .arg(form.TeacherList.size())
                                       : QStringLiteral("The grade list can hold %1 grades; it "
                                                        "holds %2.")
                                             .arg(kGradeRoom)
                                             .arg(form.GradeList.size())) +
                                  kCR + QStringLiteral("Please shorten the list and save again."),
                              StoreNotices::Kind::Caution);
        showLastPayment();
        return PrefsSaved::NotSaved;
    }

    // Both credentials are prepared before the transaction starts, so a failure to protect them
    // ends the save while the tables are still untouched.
    const QString password = credentialToStore(kPasswordKey, form.Password);
    const QString merchantCode = credentialToStore(kMerchantCodeKey, form.MerchantCode);
    // An empty text to store is a failure only if something was typed; an empty field may rightly
    // give an empty text.
    if ((password.isEmpty() && !form.Password.isEmpty()) ||
        (merchantCode.isEmpty() && !form.MerchantCode.isEmpty())) {
        StoreNotices::message(
            QStringLiteral("The preferences were not saved.") + kCR +
                QStringLiteral("The installation key that protects the mail password "
                               "and the merchant code could not be made or read. "
                               "Check that Platewell.ini in the program folder can "
                               "be written."),
            StoreNotices::Kind::Stop);
        showLastPayment();
        return PrefsSaved::NotSaved;
    }
    if (!isOpen()) {
        showLastPayment();
        return PrefsSaved::NotSaved;
    }

    const auto notSaved = [&] {
        StoreNotices::message(
            QStringLiteral("The preferences were not saved. The preferences saved "
                           "before are kept."),
            StoreNotices::Kind::Stop);
        showLastPayment();
        return PrefsSaved::NotSaved;
    };

    // From here to the commit, the letter message and all the preferences form one unit. A return
    // before the commit leaves the cache and App as they were.
    StoreTransaction transaction(RBData.get(), QStringLiteral("PrefsWrite"));
    if (!transaction.begun()) {
        CheckError(QStringLiteral("PrefsWrite"), 1);
        return notSaved();
    }
    // The table is emptied first so that it holds a single message, the one MessageRead takes.
    if (!RBData->execute(QStringLiteral("Delete from Message")) ||
        !RBData->insertRecord(QStringLiteral("Message"),
                              {{QStringLiteral("Notes"), form.message}})) {
        CheckError(QStringLiteral("PrefsWrite"), 1);
        return notSaved();
    }
    // The payment import moves the last payment date on while the window is open or hidden;
    // unless the user typed a date, the later one stays, so no payment is offered again.
    QString lastPayment = form.SIPLastDeposit;
    // This must run before the delete below, which removes key 412 too. It asks the table rather
    // than the cache, which may be older than an import. If the window holds the 3rd and the table
    // the 20th of the same month, the 20th is kept. When the read fails or finds no row, the date
    // from the form stays.
    if (!form.SIPLastDepositTyped) {
        const auto stored = RBData->select(
            QStringLiteral("Select PValue from Prefs where PNumber = '412' order by rowid"));
        if (stored && stored->rowCount() > 0)
            lastPayment = laterPaymentDate(lastPayment, stored->text(0));
    }
    // The whole table is cleared and written again from the list below. A setting without an add()
    // there is lost at the next save, even if something else had stored it.
    if (!RBData->execute(QStringLiteral("Delete from Prefs"))) {
        CheckError(QStringLiteral("PrefsWrite"), 110);
        return notSaved();
    }

    // The keys in the order the table keeps them.
    std::vector<std::pair<int, QString>> keys;
    // 161 is the number of fixed keys added below; the two lists come on top of it.
    keys.reserve(161 + size_t(form.TeacherList.size() + form.GradeList.size()));
    const auto add = [&keys](int number, const QString& value) {
        keys.emplace_back(number, value);
    };
    for (int i = 0; i < 40; ++i)
        add(101 + i, form.MR[size_t(i)]);
    for (int i = 0; i < 26; ++i) {
        add(201 + i, form.AlaName[size_t(i)]);
        add(251 + i, form.AlaPrice[size_t(i)]);
    }
    add(300, flagText(form.UseTracksBtn));
    for (int t = 0; t < 6; ++t)
        add(301 + t, flagText(form.TrackBtn[size_t(t)]));
    for (int t = 0; t < 6; ++t)
        add(311 + t, form.EFTrack[size_t(t)]);
    add(320, flagText(form.ShowStatusBtn));
    const QString codes[] = {form.EFFreeCode,   form.EFReducedCode, form.EFPay1Code,
                             form.EFPay2Code,   form.EFPay3Code,    form.EFAdultCode,
                             form.EFGuestCCode, form.EFGuestACode,  form.EFR2Code};
    for (int i = 0; i < 9; ++i)
        add(321 + i, codes[i]);
    add(330, form.EFMealFlag);
    add(331, form.EFKZPHist);
    add(332, flagText(form.SecondMealBtn));
    add(333, flagText(form.SecondMilkBtn));
    add(334, flagText(form.GiveChangeBtn));
    add(335, flagText(form.ShowNotesBtn));
    // This value comes from App, not from the form, as do keys 354, 400, 401, 1000 to 1002 and
    // 2000. App must therefore be loaded before a save, or its blanks would replace the stored
    // values.
    add(336, flagText(app.FlagMonthEnd));
    add(337, flagText(form.ShowPicBtn));
    // With no button selected the window was opened on a value of its own: keep it.
    QString balances = app.ShowBalanceDefault;
    if (form.ShowAllBal)
        balances = QStringLiteral("1");
    else if (form.ShowNegBal)
        balances = QStringLiteral("2");
    else if (form.ShowNoneBal)
        balances = QStringLiteral("3");
    add(338, balances);
    add(339, flagText(form.FamBalBtn));
    add(340, flagText(form.Master2page));
    add(341, form.HistoryQTY);
    add(342, flagText(form.DistDepositBtn));
    add(343, flagText(form.DistMealReptBtn));
    add(344, flagText(form.DepositInFamily));
    add(346, flagText(form.smallWindow));
    add(347, flagText(form.NoLunchDefault));
    add(350, form.smtpserver);
    add(351, password);
    add(352, form.UserName);
    add(353, form.TestAddrs);
    add(354, app.AdditionalRecipants);
    add(355, form.ReturnAddress);
    add(360, form.EmailMsg1EF);
    add(361, form.EmailMsg2EF);
    add(362, flagText(form.UseSSLSMTP));
    add(363, form.Port);
    // The log switch follows the secure-connection box: one choice, two keys.
    add(370, flagText(form.UseSSLSMTP));
    add(400, app.PSExportLocation);
    add(401, app.PSImportLocation);
    add(410, form.MerchantID);
    add(411, merchantCode);
    add(412, lastPayment);
    add(413, flagText(form.SIPAutoCheck));
    add(414, flagText(form.PrintStatusOnReport));
    // The size check above keeps the last possible key at 699. An empty name is stored under its
    // key as well, but the loading methods skip it.
    for (int i = 0; i < form.TeacherList.size(); ++i)
        add(kFirstTeacherKey + i, form.TeacherList.at(i));
    for (int i = 0; i < form.GradeList.size(); ++i)
        add(kFirstGradeKey + i, form.GradeList.at(i));
    add(750, form.SNACSsingleCode);
    for (int t = 0; t < 6; ++t)
        add(751 + t, form.SNACSCode[size_t(t)]);
    add(1000, app.SchoolName);
    add(1001, app.SchoolAddrs + QStringLiteral(" -- ") + app.CSZ);
    add(1002, app.PhNumber);
    add(2000, app.ImportMaps);

    // The first failure ends the loop. PerfAdd has then already shown the engine's error, and
    // notSaved adds that the earlier preferences are kept.
    for (const auto& [number, value] : keys) {
        if (!PerfAdd(key(number), value))
            return notSaved();
    }
    if (!transaction.commit()) {
        CheckError(QStringLiteral("Perfs Commit Error"), 999);
        return notSaved();
    }
    // Every later reading of a setting finds what was saved, not the load of the start: the
    // grade advance reads the grade list it was just given.
    PerfsLoad.clear();
    PerfsLoad.reserve(keys.size());
    // The cache receives the same texts as the table, so the two credentials are in it in their
    // protected form, just as after a load.
    for (const auto& [number, value] : keys)
        PerfsLoad.emplace_back(key(number), value);

    // The settings the save puts into effect at once; the rest wait for the next load.
    app.FamilyBalance = form.FamBalBtn;
    app.Master2Pages = form.Master2page;
    app.DistDep = form.DistDepositBtn;
    app.DistMealRept = form.DistMealReptBtn;
    app.DepositInFamily = form.DepositInFamily;
    app.smallWindow = form.smallWindow;
    app.NoLunchDefault = form.NoLunchDefault;
    app.EmailMsg1 = form.EmailMsg1EF;
    app.EmailMsg2 = form.EmailMsg2EF;
    app.UseSSLsmtp = form.UseSSLSMTP;
    app.MerchantID = form.MerchantID;
    app.MerchantCode = form.MerchantCode;
    app.SIPLast = lastPayment;
    app.SIPAutoCheck = form.SIPAutoCheck;
    app.PrintStatus = form.PrintStatusOnReport;
    // The empty first entry is put in front here as in PrefsRead, so indexes into the lists mean
    // the same after a save as after a load.
    app.Teachers = QStringList{QString()} + form.TeacherList;
    app.Grades = QStringList{QString()} + form.GradeList;
    app.SNACSSingleCode = form.SNACSsingleCode;
    for (int t = 0; t < 6; ++t)
        *snacsCodes(app)[size_t(t)] = form.SNACSCode[size_t(t)];
    showLastPayment();
    return PrefsSaved::Saved;
}

void KVB::MessageRead()
{
    ServerConnectCheck();
    class App& app = App();
    if (!isOpen())
        return;
    const auto rows = RBData->select(QStringLiteral("Select rowid,Notes from message"));
    CheckError(QStringLiteral("messageRead"), 0);
    // A failed read keeps the message the run already holds.
    if (!rows)
        return;
    // A read that succeeds but finds no row clears the message.
    app.msgtext = rows->rowCount() > 0 ? rows->text(QStringLiteral("Notes")) : QString();
}

void KVB::MessageWrite()
{
    ServerConnectCheck();
}

// ---- Teacher and grade lists --------------------------------------------------------------

QStringList KVB::distinctValues(const QString& sql, const QString& column, QStringList& appList,
                                const QString& location)
{
    ServerConnectCheck();
    // The list in App is reset to its one empty entry even when the store is closed. The values
    // found go only into the returned list, which has no empty entry put in front.
    appList = QStringList{QString()};
    QStringList values;
    if (!isOpen())
        return values;
    const auto rows = RBData->select(sql);
    if (rows) {
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            values << rows->text(column);
    }
    CheckError(location, 1);
    return values;
}

QStringList KVB::TeacherGenerate()
{
    return distinctValues(QStringLiteral("Select Distinct Teacher from Students order by teacher "
                                         "COLLATE NAMES"),
                          QStringLiteral("Teacher"), App().Teachers,
                          QStringLiteral("TeachersGenerate"));
}

QStringList KVB::GradeGenerate()
{
    return distinctValues(QStringLiteral("Select Distinct Grade from Students order by Grade "
                                         "COLLATE NAMES"),
                          QStringLiteral("Grade"), App().Grades, QStringLiteral("GradeGenerate"));
}

// An empty result can mean several things, and ok tells them apart: false for a closed store or a
// failed query, true when the query ran and found either no such student or an empty grade.
QString KVB::GradeGet(const QString& id, bool* ok)
{
    ServerConnectCheck();
    const auto rows =
        isOpen() ? RBData->select(QStringLiteral("Select Grade from Students where ID = ?"), {id})
                 : nullptr;
    if (ok)
        *ok = rows != nullptr;
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->text(0);
}

// Reports three outcomes: Failed when nothing could be written, Missing when the update ran but
// matched no student, and Changed otherwise.
KVB::RowChange KVB::GradeSave(const QString& id, const QString& grade)
{
    ServerConnectCheck();
    if (!isOpen())
        return RowChange::Failed;
    qint64 changed = 0;
    const bool written = writeAsOne(QStringLiteral("GradeSave"), 1, [&] {
        if (!RBData->execute(QStringLiteral("Update Students set Grade = ? where ID = ?"),
                             {grade, id})) {
            showEngineMessage();
            return false;
        }
        // The count belongs to the latest statement, so it is read right after the update, before
        // anything else runs on the connection. An unknown ID gives 0, which is no error for the
        // engine and becomes Missing below.
        changed = RBData->changes();
        return true;
    });
    if (!written)
        return RowChange::Failed;
    return changed > 0 ? RowChange::Changed : RowChange::Missing;
}

void KVB::TeachersPopulate()
{
    ServerConnectCheck();
}

void KVB::GradePopulate()
{
    ServerConnectCheck();
}
