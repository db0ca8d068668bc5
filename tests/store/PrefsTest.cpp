// The preferences: cache, load rules, protected credentials, the save as one transaction,
// the letter message, and the teacher and grade lists.

#include "StoreFixture.h"

#include "store/Credentials.h"

#include <QLabel>
#include <QSettings>

namespace {

// Tests put rows into Prefs by SQL, bring them into the store's cache and App's settings with
// load(), and check App, the table or the label. The label stands in for the window that displays
// the last deposit date: the store reaches it only through the shows callback.
class PrefsTest : public StoreFixture {
protected:
    void put(const QString& key, const QString& value)
    {
        // A plain insertion that replaces nothing, so one key can be given two rows. The cache
        // does not see the row until PerfsMassLoad runs again.
        exec(QStringLiteral("Insert into Prefs (PNumber, PValue) values (?, ?)"), {key, value});
    }

    void load()
    {
        // The cache has to be filled first, because GetPerf answers from the last mass load and
        // not from the table. PrefsRead comes last and reads the teacher list by its own rule, so
        // after load() one-letter teachers are present.
        store().PerfsMassLoad();
        store().PrefsReadRates();
        store().PrefsReadTeachers();
        store().PrefsRead(shows);
    }

    // A filled form: every field names its key, so a misplaced value shows.
    static PrefsForm form()
    {
        PrefsForm f;
        // Value i is saved under key 101 + i: "0.50" goes to 101 and "39.50" to 140. The item
        // names below go to 201 + i and their prices to 251 + i, so item 3 costs ".13" under key
        // 254.
        for (int i = 0; i < 40; ++i)
            f.MR[size_t(i)] = QStringLiteral("%1.50").arg(i);
        for (int i = 0; i < 26; ++i) {
            f.AlaName[size_t(i)] = QStringLiteral("Item %1").arg(i);
            f.AlaPrice[size_t(i)] = QStringLiteral(".%1").arg(i + 10);
        }
        f.UseTracksBtn = true;
        // The form counts tracks from 0 and App from 1: the third button here comes back as
        // TrackNo[3], and "Red" as Tracks[2].
        f.TrackBtn = {true, false, true, false, false, false};
        f.EFTrack = {QStringLiteral("Blue"), QStringLiteral("Red"), {}, {}, {}, {}};
        f.EFFreeCode = QStringLiteral("FR");
        f.EFR2Code = QStringLiteral("R2X");
        f.ShowNegBal = true;
        f.FamBalBtn = true;
        f.HistoryQTY = QStringLiteral("25");
        f.smtpserver = QStringLiteral("smtp.example.org");
        // The quote in the password, like the one in O'Hara and the carriage returns in the
        // messages, would show a value that was pasted into SQL or had its line ends changed.
        f.Password = QStringLiteral("s3cret'pw");
        f.MerchantID = QStringLiteral("M-77");
        f.MerchantCode = QStringLiteral("code-411");
        f.SIPLastDeposit = QStringLiteral("2026-12-01 10:00:00");
        f.EmailMsg1EF = QStringLiteral("Your balance is low.\rPlease pay.");
        f.TeacherList = {QStringLiteral("Adams"), QStringLiteral("B"), QStringLiteral("O'Hara")};
        f.GradeList = {QStringLiteral("K"), QStringLiteral("1")};
        f.SNACSsingleCode = QStringLiteral("S750");
        f.SNACSCode = {QStringLiteral("S1"), {}, {}, {}, {}, QStringLiteral("S6")};
        f.message = QStringLiteral("Dear parent,\rDon't forget lunch money.");
        return f;
    }

    // Top-level widgets go with the fixture's tear-down.
    QLabel& label = *new QLabel;
    const std::function<void(const QString&)> shows = [this](const QString& text) {
        label.setText(text);
    };
};

TEST_F(PrefsTest, CacheAnswersFromTheFirstRowAndHoldsMoreThan700Rows)
{
    // A key without a row answers with an empty text and not with an error.
    EXPECT_EQ(store().GetPerf(QStringLiteral("300")), QString());
    put(QStringLiteral("300"), QStringLiteral("first"));
    put(QStringLiteral("300"), QStringLiteral("second"));
    for (int i = 0; i < 800; ++i)
        put(QStringLiteral("k%1").arg(i), QString::number(i));
    store().PerfsMassLoad();
    EXPECT_EQ(store().GetPerf(QStringLiteral("300")), QStringLiteral("first"));
    EXPECT_EQ(store().GetPerf(QStringLiteral("k697")), QStringLiteral("697"));
    EXPECT_EQ(store().GetPerf(QStringLiteral("k799")), QStringLiteral("799"));

    // A shorter table leaves nothing of the longer one behind.
    exec(QStringLiteral("Delete from Prefs where PNumber like 'k%'"));
    store().PerfsMassLoad();
    EXPECT_EQ(store().GetPerf(QStringLiteral("k799")), QString());
    // The two rows left are both key 300: the cache holds rows, not distinct keys, and the lookup
    // stops at the first match.
    EXPECT_EQ(store().PerfsLoad.size(), 2u);
}

TEST_F(PrefsTest, PerfAddReplacesOneKeyAtTheEndAndTheCacheFollowsOnReload)
{
    put(QStringLiteral("412"), QStringLiteral("old"));
    put(QStringLiteral("413"), QStringLiteral("1"));
    store().PerfsMassLoad();
    EXPECT_TRUE(store().PerfAdd(QStringLiteral("412"), QStringLiteral("it's \"new\"\rline")));
    // PerfAdd writes the table only. Code that needs the new value at once has to reload the cache
    // or carry the value itself.
    EXPECT_EQ(store().GetPerf(QStringLiteral("412")), QStringLiteral("old"));
    // An update in place would have left 412 ahead of 413. The changed order shows that the old
    // row is removed and a new one inserted.
    EXPECT_EQ(column(QStringLiteral("Select PNumber from Prefs order by rowid")),
              QStringList({QStringLiteral("413"), QStringLiteral("412")}));
    store().PerfsMassLoad();
    EXPECT_EQ(store().GetPerf(QStringLiteral("412")), QStringLiteral("it's \"new\"\rline"));
}

TEST_F(PrefsTest, FailedPerfAddKeepsTheOldRowAndSaysWhere)
{
    put(QStringLiteral("2000"), QStringLiteral("maps"));
    // Replacing a key takes a removal and an insertion. With the insertion refused, the removal
    // must not stand either, or the setting would be lost.
    failOn(QStringLiteral("noinsert"), QStringLiteral("INSERT"), QStringLiteral("Prefs"));
    prompts->onMessage();
    EXPECT_FALSE(store().PerfAdd(QStringLiteral("2000"), QStringLiteral("new maps")));
    EXPECT_TRUE(prompts->messages.at(0).startsWith(
        QStringLiteral("There is an error Writing Perfs:\rerror number: ")));
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("\rLocation 2000\rMessage: ")));
    EXPECT_EQ(column(QStringLiteral("Select PValue from Prefs where PNumber = '2000'")),
              QStringList{QStringLiteral("maps")});
}

TEST_F(PrefsTest, ImportMapsSaveRewritesOnlyAnExistingKey)
{
    app().ImportMaps = QStringLiteral("map 'one'");
    store().ImportMapsSave();
    // With no row for key 2000 nothing is written, so the call cannot be used to create the key.
    EXPECT_EQ(column(QStringLiteral("Select PValue from Prefs")), QStringList());
    put(QStringLiteral("2000"), QStringLiteral("old"));
    store().ImportMapsSave();
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '2000'")),
              QStringLiteral("map 'one'"));
}

TEST_F(PrefsTest, LoadRulesTurnTextIntoFlagsCountsAndTexts)
{
    // The text is read as a number, and anything but zero is on. "yes" holds no number and counts
    // as 0, while "0.5" is on, so the value is not cut to a whole number before the test.
    const std::pair<const char*, bool> flags[] = {
        {"1", true}, {"0", false}, {"", false}, {"yes", false}, {"2", true}, {"0.5", true},
    };
    for (const bool families : {true, false}) {
        app().CodeFamily = families;
        for (const auto& [text, expected] : flags) {
            exec(QStringLiteral("Delete from Prefs"));
            put(QStringLiteral("339"), QString::fromUtf8(text));
            put(QStringLiteral("301"), QString::fromUtf8(text));
            load();
            // Without family accounts their balance stays off, whatever is stored.
            EXPECT_EQ(app().FamilyBalance, families && expected) << text;
            // The track flag takes the same texts but does not depend on CodeFamily.
            EXPECT_EQ(app().TrackNo[1], expected ? 1 : 0) << text;
        }
    }
    // Counts take the number at the start of the text and drop the fraction: "12.9" gives 12 and
    // "7 rows" gives 7, while an empty text gives 0.
    const std::pair<const char*, qint64> counts[] = {{"12.9", 12}, {"", 0}, {"7 rows", 7}};
    for (const auto& [text, expected] : counts) {
        exec(QStringLiteral("Delete from Prefs"));
        put(QStringLiteral("341"), QString::fromUtf8(text));
        load();
        EXPECT_EQ(app().PrintHistoryQty, expected) << text;
    }
    put(QStringLiteral("101"), QStringLiteral("2.5"));
    // Item keys count up from 201 and prices from 251, so 226 and 276 are the last of the 26
    // pairs, index 25.
    put(QStringLiteral("226"), QStringLiteral("Cookie"));
    put(QStringLiteral("276"), QStringLiteral(".75"));
    put(QStringLiteral("331"), QStringLiteral("14"));
    // Key 1000 is written by a save but not read back by a load, so the school name set below must
    // survive.
    put(QStringLiteral("1000"), QStringLiteral("Not loaded"));
    app().SchoolName = QStringLiteral("Lincoln");
    put(QStringLiteral("412"), QStringLiteral("2026-11-30"));
    load();
    EXPECT_EQ(app().RatesLunch[0], QStringLiteral("2.5"));
    EXPECT_EQ(app().AlaItem[25], QStringLiteral("Cookie"));
    EXPECT_EQ(app().AlaAmt[25], QStringLiteral(".75"));
    EXPECT_EQ(app().FlagKZPHistory, QVariant(QStringLiteral("14")));
    EXPECT_EQ(app().SchoolName, QStringLiteral("Lincoln"));
    EXPECT_EQ(label.text(), QStringLiteral("2026-11-30"));
}

TEST_F(PrefsTest, EmptyTableGivesEmptySettings)
{
    app().trackYesNo = true;
    app().StatFree = QStringLiteral("X");
    app().Teachers << QStringLiteral("Old");
    label.setText(QStringLiteral("old"));
    load();
    EXPECT_FALSE(app().trackYesNo);
    EXPECT_EQ(app().StatFree, QString());
    EXPECT_EQ(app().PrintHistoryQty, 0);
    // Both lists keep one blank entry at the front even when no key is stored, so the first real
    // name is at index 1.
    EXPECT_EQ(app().Teachers, QStringList{QString()});
    EXPECT_EQ(app().Grades, QStringList{QString()});
    EXPECT_EQ(label.text(), QString());
}

TEST_F(PrefsTest, TeacherAndGradeListsFollowTheirKeys)
{
    put(QStringLiteral("500"), QStringLiteral("Adams"));
    put(QStringLiteral("501"), QStringLiteral("B"));
    // Key 502 is left out on purpose: a gap does not end the list, and Clark is still found.
    put(QStringLiteral("503"), QStringLiteral("Clark"));
    put(QStringLiteral("700"), QStringLiteral("K"));
    put(QStringLiteral("749"), QStringLiteral("12"));
    // Grades end at key 749. 750 holds the single SNACS code and must not turn up as a grade.
    put(QStringLiteral("750"), QStringLiteral("SNACS"));
    store().PerfsMassLoad();
    store().PrefsReadTeachers();
    // A second call must rebuild the lists; if it appended, each name would appear twice.
    store().PrefsReadTeachers();
    EXPECT_EQ(app().Teachers,
              QStringList({QString(), QStringLiteral("Adams"), QStringLiteral("Clark")}));
    // "K" stays although "B" was dropped from the teachers: the rule against one-letter entries
    // applies to teachers only.
    EXPECT_EQ(app().Grades, QStringList({QString(), QStringLiteral("K"), QStringLiteral("12")}));
    store().PrefsRead();
    EXPECT_EQ(app().Teachers, QStringList({QString(), QStringLiteral("Adams"), QStringLiteral("B"),
                                           QStringLiteral("Clark")}));
    EXPECT_EQ(app().SNACSSingleCode, QStringLiteral("SNACS"));
}

TEST_F(PrefsTest, SaveWritesEveryKeyInOrderAndLoadsBack)
{
    app().SchoolAddrs = QString();
    app().CSZ = QStringLiteral("Springfield, IL");
    app().FlagMonthEnd = true;
    app().PTLog = false;
    app().PSExportLocation = QStringLiteral("/exp");
    app().ImportMaps = QStringLiteral("maps");
    app().ShowBalanceDefault = QStringLiteral("1");
    // A save does not write key 345, and this form has too few teachers to reach 699. Both rows
    // must be gone afterwards, as the save replaces the whole table and does not merge into it.
    put(QStringLiteral("345"), QStringLiteral("stale"));
    put(QStringLiteral("699"), QStringLiteral("Old teacher"));
    exec(QStringLiteral("Insert into Message (Notes) values ('old')"));
    app().SIPLast = QStringLiteral("2026-12-01 10:00:00");

    PrefsForm secure = form();
    // The box is ticked while App.PTLog is off, so the value found under key 362 tells which of
    // the two was stored.
    secure.UseSSLSMTP = true;
    ASSERT_EQ(store().PrefsWrite(secure, shows), KVB::PrefsSaved::Saved);
    EXPECT_EQ(label.text(), QStringLiteral("2026-12-01 10:00:00"));

    QStringList expected;
    for (int k = 101; k <= 140; ++k)
        expected << QString::number(k);
    // Each item's name and price are written as a pair, so the keys run 201, 251, 202, 252 and so
    // on.
    for (int i = 0; i < 26; ++i)
        expected << QString::number(201 + i) << QString::number(251 + i);
    for (int k : {300, 301, 302, 303, 304, 305, 306, 311, 312, 313, 314,  315,  316,  320, 321,
                  322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332,  333,  334,  335, 336,
                  337, 338, 339, 340, 341, 342, 343, 344, 346, 347, 350,  351,  352,  353, 354,
                  355, 360, 361, 362, 363, 370, 400, 401, 410, 411, 412,  413,  414,  500, 501,
                  502, 700, 701, 750, 751, 752, 753, 754, 755, 756, 1000, 1001, 1002, 2000})
        expected << QString::number(k);
    EXPECT_EQ(column(QStringLiteral("Select PNumber from Prefs order by rowid")), expected);
    // 40 rates, 52 item keys and the 74 listed above make 166: 161 that do not depend on the
    // lists, 3 teachers and 2 grades. A new preference key changes both the list and this sum.
    EXPECT_EQ(expected.size(), 161 + 3 + 2);
    // The numbering starts at 1 again only if the two old rows were removed before the first new
    // one went in.
    EXPECT_EQ(value(QStringLiteral("Select min(rowid) from Prefs")), QStringLiteral("1"));

    const auto stored = [&](const char* key) {
        return value(QStringLiteral("Select PValue from Prefs where PNumber = ?"),
                     {QString::fromLatin1(key)});
    };
    EXPECT_EQ(stored("300"), QStringLiteral("1"));
    EXPECT_EQ(stored("302"), QStringLiteral("0"));
    // ShowNegBal is stored as "2", replacing the "1" that App held.
    EXPECT_EQ(stored("338"), QStringLiteral("2"));
    EXPECT_EQ(stored("336"), QStringLiteral("1"));
    // The log switch is stored from the secure-connection box, not from App.
    EXPECT_EQ(stored("362"), QStringLiteral("1"));
    EXPECT_EQ(stored("370"), QStringLiteral("1"));
    // Address and town share one key, joined by " -- ". The separator stays even when the address
    // is empty.
    EXPECT_EQ(stored("1001"), QStringLiteral(" -- Springfield, IL"));
    EXPECT_EQ(stored("502"), QStringLiteral("O'Hara"));
    EXPECT_EQ(stored("501"), QStringLiteral("B"));
    // The credentials never stand in the table in the clear.
    EXPECT_TRUE(Credentials::isProtected(stored("351")));
    EXPECT_TRUE(Credentials::isProtected(stored("411")));
    EXPECT_FALSE(stored("351").contains(QStringLiteral("s3cret")));
    EXPECT_EQ(column(QStringLiteral("Select Notes from Message")), QStringList{form().message});

    // Set at once: the listed properties; the rest wait for the next load.
    EXPECT_TRUE(app().FamilyBalance);
    EXPECT_EQ(app().Teachers, QStringList({QString(), QStringLiteral("Adams"), QStringLiteral("B"),
                                           QStringLiteral("O'Hara")}));
    EXPECT_EQ(app().SNACSCode6, QStringLiteral("S6"));
    // Rates and the track switch still show their old values here. Code that runs right after a
    // save must not expect them to have changed until a load.
    EXPECT_EQ(app().RatesLunch[0], QString());
    EXPECT_FALSE(app().trackYesNo);

    load();
    EXPECT_EQ(app().RatesLunch[0], QStringLiteral("0.50"));
    EXPECT_EQ(app().RatesSnack[9], QStringLiteral("39.50"));
    EXPECT_EQ(app().AlaAmt[3], QStringLiteral(".13"));
    EXPECT_TRUE(app().trackYesNo);
    EXPECT_EQ(app().TrackNo[3], 1);
    EXPECT_EQ(app().Tracks[2], QStringLiteral("Red"));
    EXPECT_EQ(app().StatR2, QStringLiteral("R2X"));
    EXPECT_EQ(app().ShowBalanceDefault, QStringLiteral("2"));
    EXPECT_EQ(app().PrintHistoryQty, 25);
    EXPECT_EQ(app().Password, QStringLiteral("s3cret'pw"));
    EXPECT_EQ(app().MerchantCode, QStringLiteral("code-411"));
    EXPECT_EQ(app().EmailMsg1, QStringLiteral("Your balance is low.\rPlease pay."));
    EXPECT_TRUE(app().FlagMonthEnd);
    EXPECT_TRUE(app().PTLog);
    EXPECT_EQ(app().PSExportLocation, QStringLiteral("/exp"));
    EXPECT_EQ(app().ImportMaps, QStringLiteral("maps"));
    EXPECT_EQ(app().Grades, QStringList({QString(), QStringLiteral("K"), QStringLiteral("1")}));
    // A one-letter teacher is dropped by the list loader and kept by the general one.
    store().PrefsReadTeachers();
    EXPECT_EQ(app().Teachers,
              QStringList({QString(), QStringLiteral("Adams"), QStringLiteral("O'Hara")}));

    store().MessageRead();
    EXPECT_EQ(app().msgtext, form().message);
}

TEST_F(PrefsTest, SecondSaveKeepsPropertyOnlyKeysAndShortensTheLists)
{
    // The form has no field for this one. Each save takes it from App, so it is lost if App does
    // not hold it when the whole table is rewritten.
    app().AdditionalRecipants = QStringLiteral("office@example.org");
    PrefsForm f = form();
    ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    load();
    // Three teachers and two grades shrink to one teacher and none, so keys 501, 502, 700 and 701
    // have to disappear.
    f.TeacherList = {QStringLiteral("Zeta")};
    f.GradeList.clear();
    f.ShowNegBal = false; // none selected: the loaded setting stays
    ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    // PNumber is compared as a number here; compared as text, "5000" would also fall between "500"
    // and "749".
    EXPECT_EQ(column(QStringLiteral("Select PNumber from Prefs where cast(PNumber as integer) "
                                    "between 500 and 749 order by rowid")),
              QStringList{QStringLiteral("500")});
    EXPECT_EQ(app().Grades, QStringList{QString()});
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '354'")),
              QStringLiteral("office@example.org"));
    // The "2" comes from App.ShowBalanceDefault, which the load above had filled; an unticked
    // ShowNegBal does not store an "off".
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '338'")),
              QStringLiteral("2"));
    f.message.clear();
    ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    // An empty message is saved as one row with empty notes, not as a missing row.
    EXPECT_EQ(column(QStringLiteral("Select Notes from Message")), QStringList{QString()});
}

TEST_F(PrefsTest, FailedSaveRollsBackAndKeepsTheOldPreferences)
{
    put(QStringLiteral("339"), QStringLiteral("0"));
    put(QStringLiteral("101"), QStringLiteral("1.00"));
    exec(QStringLiteral("Insert into Message (Notes) values ('old message')"));
    // Key 500 comes late: by the order of a full save, 150 keys are written before it. The failure
    // therefore strikes when the old rows are gone and most new ones are in, and only a rollback
    // can restore them.
    failOn(QStringLiteral("nokey"), QStringLiteral("INSERT"), QStringLiteral("Prefs"),
           QStringLiteral("NEW.PNumber = '500'"));
    prompts->onMessage(); // the key's own report
    prompts->onMessage(QStringLiteral("The preferences were not saved. The preferences saved "
                                      "before are kept."));
    EXPECT_EQ(store().PrefsWrite(form(), shows), KVB::PrefsSaved::NotSaved);
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("Location 500")));
    EXPECT_EQ(column(QStringLiteral("Select PNumber || '=' || PValue from Prefs order by rowid")),
              QStringList({QStringLiteral("339=0"), QStringLiteral("101=1.00")}));
    EXPECT_EQ(column(QStringLiteral("Select Notes from Message")),
              QStringList{QStringLiteral("old message")});
    // The form ticks FamBalBtn, but App changes only when the save succeeds. Otherwise the program
    // would run on settings that are not in the file.
    EXPECT_FALSE(app().FamilyBalance);
    EXPECT_FALSE(db().inTransaction());
}

TEST_F(PrefsTest, AnotherOperationsOpenTransactionIsNeitherCommittedNorJoined)
{
    put(QStringLiteral("101"), QStringLiteral("1.00"));
    // A report run holds its transaction open while it asks the office something.
    ASSERT_TRUE(db().execute(QStringLiteral("Begin Transaction")));
    ASSERT_TRUE(db().execute(QStringLiteral("Insert into Message (Notes) values ('half')")));
    prompts->onMessage();
    // The save needs a transaction of its own and gives up when one is open. Joining in would let
    // the other task's rollback undo a save already reported as done.
    EXPECT_EQ(store().PrefsWrite(form(), shows), KVB::PrefsSaved::OtherWorkOpen);
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("another task")));
    EXPECT_TRUE(db().inTransaction());
    ASSERT_TRUE(db().execute(QStringLiteral("Rollback")));
    // The rollback also takes back the 'half' message, which shows that the refused save had not
    // committed it.
    EXPECT_EQ(column(QStringLiteral("Select PNumber || '=' || PValue from Prefs")),
              QStringList{QStringLiteral("101=1.00")});
    EXPECT_EQ(column(QStringLiteral("Select Notes from Message")), QStringList());
}

TEST_F(PrefsTest, ALaterPaymentDateStoredMeanwhileIsKeptUnlessOneWasTyped)
{
    // field is what the form holds, stored what the table holds at the time of saving, and kept
    // the expected result. Without typing, the later date wins: 10:00 beats 09:00 on the same day.
    // An empty or unreadable date loses to a readable one. As plain text "not a date" would sort
    // after "2026-12-01", so the values have to be compared as dates.
    const struct {
        const char* field;
        const char* stored;
        bool typed;
        const char* kept;
    } cases[] = {
        {"2026-11-30", "2026-12-01 10:00:00", false, "2026-12-01 10:00:00"},
        {"2026-12-01 09:00:00", "2026-12-01 10:00:00", false, "2026-12-01 10:00:00"},
        {"2026-12-02", "2026-12-01", false, "2026-12-02"},
        {"", "2026-12-01", false, "2026-12-01"},
        {"not a date", "2026-12-01", false, "2026-12-01"},
        {"2026-12-01", "", false, "2026-12-01"},
        // What the user typed is what is meant, an earlier date included.
        {"2026-11-01", "2026-12-01", true, "2026-11-01"},
        {"", "2026-12-01", true, ""},
    };
    for (const auto& c : cases) {
        exec(QStringLiteral("Delete from Prefs"));
        // Written straight to the table with no load, as another station would do it while this
        // form stands open.
        put(QStringLiteral("412"), QLatin1String(c.stored));
        PrefsForm f = form();
        f.SIPLastDeposit = QLatin1String(c.field);
        f.SIPLastDepositTyped = c.typed;
        ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
        EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '412'")),
                  QLatin1String(c.kept))
            << c.field << " / " << c.stored;
        // App and the label must take the date that was kept, which is not always the one in the
        // form.
        EXPECT_EQ(app().SIPLast, QLatin1String(c.kept));
        EXPECT_EQ(label.text(), QLatin1String(c.kept));
    }
}

TEST_F(PrefsTest, ListsThatWouldSpillIntoOtherKeysAreRefused)
{
    put(QStringLiteral("750"), QStringLiteral("S750"));
    PrefsForm f = form();
    // With the form's own two this makes 53 grades for the 50 keys from 700 to 749; the surplus
    // would overwrite the SNACS codes from 750 on.
    for (int i = 0; i < 51; ++i)
        f.GradeList << QStringLiteral("G%1").arg(i);
    prompts->onMessage();
    EXPECT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::NotSaved);
    EXPECT_TRUE(prompts->messages.at(0).contains(QStringLiteral("grade list can hold 50")));
    // The refusal comes before anything is changed: the one row is still there and no other was
    // added.
    EXPECT_EQ(column(QStringLiteral("Select PNumber from Prefs")),
              QStringList{QStringLiteral("750")});

    f = form();
    // 203 teachers for the 200 keys from 500 to 699; the last three would land on the first grade
    // keys.
    for (int i = 0; i < 200; ++i)
        f.TeacherList << QStringLiteral("T%1").arg(i);
    prompts->onMessage();
    EXPECT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::NotSaved);
    EXPECT_TRUE(prompts->messages.at(1).contains(QStringLiteral("teacher list can hold 200")));

    f.TeacherList = f.TeacherList.mid(0, 200);
    EXPECT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    // Exactly 200 is allowed. The form's three names take 500 to 502, so T0 is at 503 and T196 at
    // 699, the last teacher key.
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '699'")),
              QStringLiteral("T196"));
}

TEST_F(PrefsTest, CredentialsLoadFromEitherFormAndNeedTheInstallationKey)
{
    // Stored in the clear by an earlier save.
    put(QStringLiteral("351"), QStringLiteral("plain-pw"));
    put(QStringLiteral("411"), QStringLiteral("plain-code"));
    load();
    EXPECT_EQ(app().Password, QStringLiteral("plain-pw"));
    EXPECT_EQ(app().MerchantCode, QStringLiteral("plain-code"));

    // The first protected save makes the installation key and keeps it in the settings file.
    ASSERT_EQ(store().PrefsWrite(form(), shows), KVB::PrefsSaved::Saved);
    const QString keyText =
        QSettings(programFile(InstallSettings::fileName()), QSettings::IniFormat)
            .value(QStringLiteral("Keys/Credentials"))
            .toString();
    // The settings file holds the key as Base64 text; decoded, it must be 32 bytes long.
    EXPECT_EQ(QByteArray::fromBase64(keyText.toLatin1()).size(), 32);
    const QString sealed = value(QStringLiteral("Select PValue from Prefs where PNumber = '351'"));

    // Another station with the same settings file reads it; a value moved to another key or
    // altered does not open.
    app().Installation.credentialKey.clear();
    EXPECT_EQ(Credentials::reveal(QStringLiteral("351"), sealed), QStringLiteral("s3cret'pw"));
    // The preference's key number is part of what is sealed, so a password copied into the
    // merchant code's row gives an empty text and not the password.
    EXPECT_EQ(Credentials::reveal(QStringLiteral("411"), sealed), QString());
    QString altered = sealed;
    // A character inside the cipher text (the last ones may only carry padding bits).
    const qsizetype inside = qsizetype(sizeof(Credentials::kMarker)) + 20;
    // Swapping A and B guarantees a different character whatever stood there; writing a fixed
    // letter could leave the text unchanged by chance.
    altered[inside] = altered.at(inside) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(Credentials::reveal(QStringLiteral("351"), altered), QString());
    // A key of the right length but with other content must fail as well, again with an empty
    // text.
    app().Installation.credentialKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
    EXPECT_EQ(Credentials::reveal(QStringLiteral("351"), sealed), QString());
}

TEST_F(PrefsTest, ACredentialThisStationCannotOpenSurvivesASave)
{
    const QByteArray otherKey(32, 'o');
    const QString sealed = Credentials::seal(otherKey, QStringLiteral("351"), QStringLiteral("pw"));
    put(QStringLiteral("351"), sealed);
    load();
    EXPECT_EQ(app().Password, QString());
    PrefsForm f = form();
    // The form shows an empty password because the stored one could not be opened. The save has to
    // tell this from a password the user removed, and so writes the sealed text back unchanged.
    // Otherwise any save on this station would wipe the credential for the stations that can read
    // it.
    f.Password.clear();
    ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    EXPECT_EQ(value(QStringLiteral("Select PValue from Prefs where PNumber = '351'")), sealed);
    EXPECT_EQ(Credentials::open(otherKey, QStringLiteral("351"), sealed), QStringLiteral("pw"));
    // A password typed here replaces it.
    f.Password = QStringLiteral("new");
    ASSERT_EQ(store().PrefsWrite(f, shows), KVB::PrefsSaved::Saved);
    store().PerfsMassLoad();
    store().PrefsRead();
    EXPECT_EQ(app().Password, QStringLiteral("new"));
}

TEST_F(PrefsTest, MessageReadTakesTheFirstRowOrNothing)
{
    // The old text must go even when the table has no row, or the last message read would seem to
    // be stored still.
    app().msgtext = QStringLiteral("stale");
    store().MessageRead();
    EXPECT_EQ(app().msgtext, QString());
    exec(QStringLiteral("Insert into Message (Notes) values ('It''s\rlunch')"));
    store().MessageRead();
    EXPECT_EQ(app().msgtext, QStringLiteral("It's\rlunch"));
}

TEST_F(PrefsTest, GenerateListsTheDistinctValuesAsNamesSort)
{
    addStudent(1, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("adams"));
    addStudent(2, QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("Zeta"));
    addStudent(3, QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("Room 5"));
    addStudent(4, QStringLiteral("D"), QStringLiteral("D"), QStringLiteral("room 5"));
    addStudent(5, QStringLiteral("E"), QStringLiteral("E"), QStringLiteral("Zeta"));
    addStudent(6, QStringLiteral("F"), QStringLiteral("F"));
    // Student 6 has no teacher by NULL and student 7 by a blank text. The expected list holds two
    // blanks: the usual one at the front, and just one more from these two students.
    exec(QStringLiteral("Update Students set Teacher = NULL where ID = 6"));
    addStudent(7, QStringLiteral("G"), QStringLiteral("G"), QString());
    app().Teachers << QStringLiteral("Old");
    EXPECT_EQ(store().TeacherGenerate(),
              QStringList({QString(), QString(), QStringLiteral("adams"), QStringLiteral("room 5"),
                           QStringLiteral("Room 5"), QStringLiteral("Zeta")}));
    // The generated names go to the caller only. App's own list is emptied down to its blank entry
    // and does not take them over.
    EXPECT_EQ(app().Teachers, QStringList{QString()});

    exec(QStringLiteral("Update Students set Grade = '2' where ID < 3"));
    app().Grades << QStringLiteral("Old");
    const QStringList grades = store().GradeGenerate();
    EXPECT_EQ(grades.size(), 2);
    EXPECT_EQ(grades.value(1), QStringLiteral("2"));
    EXPECT_EQ(app().Grades, QStringList{QString()});

    EXPECT_EQ(store().GradeGet(QStringLiteral("1")), QStringLiteral("2"));
    EXPECT_EQ(store().GradeGet(QStringLiteral("99")), QString());
    store().GradeSave(QStringLiteral("1"), QStringLiteral("3"));
    // Saving a grade for an unknown ID does nothing; the count of 7 below shows that no student
    // was created.
    store().GradeSave(QStringLiteral("99"), QStringLiteral("3"));
    EXPECT_EQ(store().GradeGet(QStringLiteral("1")), QStringLiteral("3"));
    store().GradeSave(QStringLiteral("1"), QString());
    EXPECT_EQ(value(QStringLiteral("Select Grade from Students where ID = 1")), QString());
    EXPECT_EQ(value(QStringLiteral("Select count(*) from Students")), QStringLiteral("7"));

    const QStringList teachers = app().Teachers;
    store().TeachersPopulate();
    store().GradePopulate();
    // The students still have teachers on record, yet neither call fills App's list from them.
    EXPECT_EQ(app().Teachers, teachers);
}

} // namespace
