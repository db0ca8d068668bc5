/*
 * Runs the preferences window: it fills the controls from the store and App, and saves them when
 * the window closes. The constructor connects the signals first and then calls Event_Open, so
 * filling the fields already runs the change handlers. Most settings wait in their controls until
 * Event_Close gathers them through WriteForm and passes them to PrefsWrite; the mail fields and
 * some check boxes also copy each change into App at once. The teacher and grade lists are edited
 * in the window and saved with the rest. A test mail runs beside all this through UploadCURL, and
 * closing waits for it.
 */
#include "settings/PrefsWnd.h"

#include "app/App.h"
#include "app/Menu.h"
#include "common/DesignFonts.h"
#include "common/FieldEvents.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "common/WorkDialog.h"
#include "launcher/About.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QTabBar>
#include <QUrl>
#include <QValidator>

namespace {

// App must already hold its store here, as the pointer is dereferenced without a test.
KVB& store()
{
    return *App().RDB;
}

// The key handlers get a key as a one-character string. Return is character 13 and Enter character
// 3, so a handler can treat the two differently: moveOn takes both, typedEntry only Return.
const QChar kCR(13);
const QString kReturn(QChar(13));
const QString kEnter(QChar(3));
const QString kTab(QChar(9));
const QString kLineFeed(QChar(10));

constexpr qint64 kTestMailConnectSeconds = 30;

// The two grade tables run in the same order, 25 names each: entry 10 is "K4" here and "4-year-old
// Kindergarten" below. listFixed accepts only arrays of exactly 25, so adding a grade means
// changing its parameter and both tables.
const char* const kShortGrades[] = {"IU", "B2", "E3", "3E", "E4", "E5", "C1", "HD", "K3",
                                    "K4", "PK", "KG", "1",  "2",  "3",  "4",  "5",  "6",
                                    "7",  "8",  "9",  "10", "11", "12", "US"};
const char* const kLongGrades[] = {"Infants (under 12 months)",
                                   "Special Ed birth through age 2",
                                   "Special Ed for age 3",
                                   "Special Ed for age 3 through 5",
                                   "Special Ed for age 4",
                                   "Special Ed for age 5",
                                   "Chapter 1 Preschool",
                                   "Headstart",
                                   "3-year-old Kindergarten",
                                   "4-year-old Kindergarten",
                                   "Pre-Kindergarten",
                                   "Kindergarten",
                                   "First Grade",
                                   "Second Grade",
                                   "Third Grade",
                                   "Fourth Grade",
                                   "Fifth Grade",
                                   "Sixth Grade",
                                   "Seventh Grade",
                                   "Eighth Grade",
                                   "Ninth Grade",
                                   "Tenth Grade",
                                   "Eleventh Grade",
                                   "Twelfth Grade",
                                   "Ungraded Secondary"};

// Typing may make the field's text no longer than its room; a longer text that the program
// put there stays whole and may only get shorter.
class TypedLength : public QValidator {
public:
    // The field is the validator's parent and so deletes it; QLineEdit::setValidator alone does
    // not take ownership.
    TypedLength(QLineEdit* field, int room) : QValidator(field), m_room(room)
    {
        // textChanged comes for typed and for program-set text alike, so m_accepted follows the
        // length of whatever the field now holds.
        connect(field, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_accepted = int(text.size()); });
    }

    State validate(QString& input, int&) const override
    {
        // With room for 2 and a text of 5 characters in the field, 4 characters are acceptable and
        // 6 are not. Once the text is down to 2, the room alone decides.
        return input.size() <= m_room || input.size() <= m_accepted ? Acceptable : Invalid;
    }

private:
    int m_room;
    // Length of the field's text after its last change; it starts at 0 because the validator is
    // attached to an empty field.
    int m_accepted = 0;
};

// An area's text for the save: as filled when the user left it alone, otherwise with the
// program's line breaks (a carriage return each).
QString areaText(const QPlainTextEdit* area, const QString& filled)
{
    // The text area turns carriage returns into its own line breaks, so reading an untouched text
    // back could change it. Returning the filled string keeps it exactly as it was stored.
    if (!area->document()->isModified())
        return filled;
    // toPlainText gives a line feed for each break: "a", break, "b" comes back as "a", character
    // 13, "b".
    return area->toPlainText().replace(QLatin1Char('\n'), kCR);
}

// Clearing the modified flag after the text is set makes the flag mean "changed by the user",
// which is what areaText relies on. The caller keeps its own copy of the text to pass back there.
void fillArea(QPlainTextEdit* area, const QString& text)
{
    area->setPlainText(text);
    area->document()->setModified(false);
}

void fillList(NameList* list, const QStringList& appList)
{
    // The old rows go first, so filling a second time does not double the names. An App list that
    // is empty or holds only its blank entry leaves the list empty.
    list->DeleteAllRows();
    // Entry 0 of App's lists is the blank entry of the pick lists, never a name.
    for (qsizetype i = 1; i < appList.size(); ++i)
        list->AddRow(appList.at(i));
}

// Return, Tab or line feed in the entry field adds its text at the bottom of the list;
// Enter does not.
void typedEntry(QLineEdit* field, NameList* list, const QString& key, int room,
                const QString& listName)
{
    if (key != kReturn && key != kTab && key != kLineFeed)
        return;
    const QString name = field->text();
    if (name.isEmpty())
        return;
    // The room is checked before the row is added: with room for 100, the hundredth name goes in
    // and the next is refused. On refusal the typed name stays in the field, so the user can
    // delete a row and try again.
    if (list->ListCount() >= room) {
        Prompt::message(QStringLiteral("The %1 list holds at most %2 rows; \"%3\" was not added.")
                            .arg(listName)
                            .arg(room)
                            .arg(name),
                        Prompt::Icon::Caution);
        return;
    }
    list->AddRow(name);
    field->clear();
    field->setFocus(Qt::OtherFocusReason);
}

// Replaces the whole list by the generated names, including rows the user typed. Names beyond the
// room are dropped from the end and counted in the message: 120 names with room for 100 list the
// first 100 and report 20 left out.
void listGenerated(NameList* list, const QStringList& rows, int room, const QString& listName)
{
    list->DeleteAllRows();
    for (qsizetype i = 0; i < rows.size() && i < room; ++i)
        list->AddRow(rows.at(i));
    if (rows.size() > room)
        Prompt::message(QStringLiteral("The %1 list holds at most %2 rows. The first %2 were "
                                       "listed; %3 were left out.")
                            .arg(listName)
                            .arg(room)
                            .arg(rows.size() - room),
                        Prompt::Icon::Caution);
}

// The array reference carries its length in the type, so a table with more or fewer than 25 names
// does not compile.
void listFixed(NameList* list, const char* const (&names)[25])
{
    list->DeleteAllRows();
    for (const char* name : names)
        list->AddRow(QLatin1String(name));
}

// A double-click deletes the selected row without a question. With nothing selected it only beeps.
void removeSelected(NameList* list)
{
    // The list allows a single selection, so the first entry is the only one.
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        Prompt::beep();
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree; no separate removal is needed.
    delete selected.first();
}

// Return or Enter moves to the next status code; every key then goes on as usual.
bool moveOn(const QString& key, QLineEdit* next)
{
    if (key == kEnter || key == kReturn)
        next->setFocus(Qt::TabFocusReason);
    // False tells the caller that the key was not used up, even when the focus has moved.
    return false;
}

// What the fields of a test mail may not hold: what would end a command line to the server
// or close an address (line breaks and every other control character, angle brackets).
bool holdsCommandBreak(const QString& text)
{
    for (const QChar c : text) {
        // The category covers the whole group of control characters, tab and carriage return among
        // them, and the two Unicode line and paragraph separators. The angle brackets belong to
        // other categories and are compared one by one. An empty text passes.
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            if (c == QLatin1Char('<') || c == QLatin1Char('>'))
                return true;
        }
    }
    return false;
}

// The account of the test mail: the fields as typed, read as every sender reads the mail
// settings, so that a test that goes through tells that the office's mail will.
SmtpAccount testAccount(const QString& server, const QString& port, const QString& userName,
                        const QString& password)
{
    // fromSettings does the reading of server and port; only the certificate file and the connect
    // timeout are added here. testMailFieldsUsable builds an account the same way, so its check
    // and the real test read the server name alike.
    SmtpAccount account = SmtpAccount::fromSettings(server, port, userName, password);
    account.caFile = App().Installation.mailCertificateAuthorities;
    account.connectTimeout = kTestMailConnectSeconds;
    return account;
}

} // namespace

// The window deletes itself once a close is accepted, so a pointer kept elsewhere does not outlive
// closeEvent's acceptance. It must therefore be created with new.
PrefsWnd::PrefsWnd(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setupUi(this);
    setObjectName(QStringLiteral("PrefsWnd"));
    setAttribute(Qt::WA_DeleteOnClose);
    QFont tabs = PrefsPanel->tabBar()->font();
    tabs.setPointSize(12);
    PrefsPanel->tabBar()->setFont(tabs);
    DesignFonts::apply(this);
    // The program's menubar above the window's own controls; File > Close closes it.
    m_menuBar = Menu::createAbove(this, QSize(598, 581));
    Windows::add(this);
    // The SMTP port and its SSL box lie left of the window: out of the keyboard's and a screen
    // reader's way there.
    WindowAccess::showOnlyInView(this, {Port, UseSSLSMTP});

    EFKZPHist->setValidator(new TypedLength(EFKZPHist, 2));
    TeacherList_Open();
    GradeList_Open();
    nameControls();

    connect(smtpserver, &QLineEdit::textChanged, this, &PrefsWnd::smtpserver_TextChange);
    connect(UserName, &QLineEdit::textChanged, this, &PrefsWnd::UserName_TextChange);
    connect(Password, &QLineEdit::textChanged, this, &PrefsWnd::Password_TextChange);
    connect(ReturnAddress, &QLineEdit::textChanged, this, &PrefsWnd::ReturnAddress_TextChange);
    connect(TestAddrs, &QLineEdit::textChanged, this, &PrefsWnd::TestAddrs_TextChange);
    connect(Port, &QLineEdit::textChanged, this, &PrefsWnd::Port_TextChange);
    connect(SIPLastDeposit, &QLineEdit::textChanged, this, &PrefsWnd::SIPLastDeposit_TextChange);
    // textEdited is sent for the user's own changes and not for setText, so filling the field does
    // not count as typing. The textChanged connection above runs for both.
    connect(SIPLastDeposit, &QLineEdit::textEdited, this, [this] { m_sipTyped = true; });
    connect(FamBalBtn, &QCheckBox::toggled, this, &PrefsWnd::FamBalBtn_Action);
    connect(Master2page, &QCheckBox::toggled, this, &PrefsWnd::Master2page_Action);
    connect(DistDepositBtn, &QCheckBox::toggled, this, &PrefsWnd::DistDepositBtn_Action);
    connect(DistMealReptBtn, &QCheckBox::toggled, this, &PrefsWnd::DistMealReptBtn_Action);
    connect(smallWindow, &QCheckBox::toggled, this, &PrefsWnd::smallWindow_Action);
    connect(NoLunchDefault, &QCheckBox::toggled, this, &PrefsWnd::NoLunchDefault_Action);
    connect(PrintStatusOnReport, &QCheckBox::toggled, this, &PrefsWnd::PrintStatusOnReport_Action);
    connect(UseSSLSMTP, &QCheckBox::toggled, this, &PrefsWnd::UseSSLSMTP_Action);

    // Pairs each field with its key handler, so that one loop can connect them all.
    const struct {
        QLineEdit* field;
        bool (PrefsWnd::*handler)(const QString&);
    } keyed[] = {{EFFreeCode, &PrefsWnd::EFFreeCode_KeyDown},
                 {EFReducedCode, &PrefsWnd::EFReducedCode_KeyDown},
                 {EFR2Code, &PrefsWnd::EFR2Code_KeyDown},
                 {EFPay1Code, &PrefsWnd::EFPay1Code_KeyDown},
                 {EFPay2Code, &PrefsWnd::EFPay2Code_KeyDown},
                 {EFPay3Code, &PrefsWnd::EFPay3Code_KeyDown},
                 {EFAdultCode, &PrefsWnd::EFAdultCode_KeyDown},
                 {EFGuestCCode, &PrefsWnd::EFGuestCCode_KeyDown},
                 {EFGuestACode, &PrefsWnd::EFGuestACode_KeyDown},
                 {EFKZPHist, &PrefsWnd::EFKZPHist_KeyDown},
                 {EFTeacher, &PrefsWnd::EFTeacher_KeyDown},
                 {EFGrade, &PrefsWnd::EFGrade_KeyDown}};
    // The lambda copies the member pointer instead of referring to k, because the table ends with
    // the constructor while the handlers go on being called. Enter is asked for apart from Return
    // because typedEntry must add a name on one and not on the other.
    for (const auto& k : keyed) {
        const auto handler = k.handler;
        FieldEvents::onKeyDown(
            k.field, [this, handler](const QString& key) { return (this->*handler)(key); },
            FieldEvents::EnterKey::Apart);
    }
    FieldEvents::onDoubleClick(TeacherList, [this](int) { TeacherList_DoubleClick(); });
    FieldEvents::onDoubleClick(GradeList, [this](int) { GradeList_DoubleClick(); });
    connect(BtnGenerateTeachers, &QPushButton::clicked, this,
            &PrefsWnd::BtnGenerateTeachers_Action);
    connect(BtnGenerateGrades, &QPushButton::clicked, this, &PrefsWnd::BtnGenerateGrades_Action);
    connect(BtnClearTeachers, &QPushButton::clicked, this, &PrefsWnd::BtnClearTeachers_Action);
    connect(BtnClearGrades, &QPushButton::clicked, this, &PrefsWnd::BtnClearGrades_Action);
    connect(BtnShortGrades, &QPushButton::clicked, this, &PrefsWnd::BtnShortGrades_Action);
    connect(BtnLongGrades, &QPushButton::clicked, this, &PrefsWnd::BtnLongGrades_Action);
    connect(Send, &QPushButton::clicked, this, &PrefsWnd::Send_Action);
    connect(BevelButton7, &QPushButton::clicked, this, &PrefsWnd::BevelButton7_Action);

    // Comes last, after the connections and the list headings. Filling the fields therefore sends
    // signals, and the handlers write back into App the values that were just read from it.
    Event_Open();
}

PrefsWnd::~PrefsWnd() = default;

void PrefsWnd::nameControls()
{
    // The track names stand each beside its box, the lists under their buttons.
    WindowAccess::name({{EFTrack1, "Track 1"},
                        {EFTrack2, "Track 2"},
                        {EFTrack3, "Track 3"},
                        {EFTrack4, "Track 4"},
                        {EFTrack5, "Track 5"},
                        {EFTrack6, "Track 6"},
                        {EFTeacher, "Teacher"},
                        {TeacherList, "Teachers"},
                        {EFGrade, "Grade"},
                        {GradeList, "Grades"},
                        {UserName, "User Name"},
                        {Password, "Password"},
                        {message, "Letter message"}});
}

// ---- Opening and closing ----------------------------------------------------------------------

void PrefsWnd::Event_Open()
{
    class App& app = App();
    QZM::MoveToSaved(this, app.WndPrefsWndL, app.WndPrefsWndT);
    Code::CenterStage(this);
    // The fills must come before the family box is handled below: FillPerfsWnd sets that box from
    // App and would tick it again.
    FillRates();
    FillPerfsWnd();
    FillMessage();
    if (!app.CodeFamily) {
        FamBalBtn->hide();
        FamBalBtn->setChecked(false);
    }
    // Reports by district are a district's choice alone.
    DistDepositBtn->setVisible(app.districtProgram());
    DistMealReptBtn->setVisible(app.districtProgram());
    // Reset after the filling, so that from here on only an edit by the user marks the last
    // deposit as typed.
    m_sipTyped = false;
    // The matching MenuOn stands in Event_Close and is reached only when the window really closes.
    app.menuOff();
}

// Decides whether the window may go. It first waits for a running test mail, then lets Event_Close
// save, and accepts the event only if that returns true; an ignored event leaves the window open
// with its fields as they are.
void PrefsWnd::closeEvent(QCloseEvent* event)
{
    // A close while this one waits (for the test mail or a question) is the same close.
    if (m_closing) {
        event->ignore();
        return;
    }
    // Needed because the wait and the questions below run event loops of their own, in which
    // another close event can arrive. Without the flag the save could start a second time inside
    // the first.
    m_closing = true;
    // A test mail on its way finishes first; its outcome is shown before the save.
    if (d && d->busy()) {
        QEventLoop wait;
        // DoUpload connected testMailEnded to the same signal earlier, and Qt calls slots in the
        // order of their connection. The outcome is thus shown before this loop is told to quit.
        connect(d, &UploadCURL::finished, &wait, &QEventLoop::quit);
        wait.exec();
    }
    const bool closes = Event_Close();
    // Cleared on both outcomes; otherwise a refused close would block every later one.
    m_closing = false;
    if (closes)
        event->accept();
    else
        event->ignore();
}

// Saves and winds up the window; false means it must stay open. The checks run in order: prices
// that do not read, then the result of the write. The steps after the switch run only once the
// window is sure to close.
bool PrefsWnd::Event_Close()
{
    class App& app = App();
    About* about = About::instance();
    about->SIPLast->setText(SIPLastDeposit->text());
    // The position goes to App as text before the checks, so it is noted even when the window then
    // stays open. Event_Open reads the same two values.
    app.WndPrefsWndT = QString::number(y());
    app.WndPrefsWndL = QString::number(x());
    // A price that does not read keeps the window open on it: nothing is saved until all do.
    if (const RatesPage::Refusal refused = Rates->refusal(); refused.field) {
        Prompt::message(refused.message, Prompt::Icon::Caution);
        // The Rates tab comes forward first, since a field on a hidden page cannot take the
        // keyboard at once.
        PrefsPanel->setCurrentWidget(Rates);
        refused.field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Saved goes on to close. OtherWorkOpen keeps the window open without a message from here.
    // NotSaved leaves the choice to the user. WriteForm is safe to call only now that refusal has
    // found no bad price.
    switch (store().PrefsWrite(WriteForm(), About::showsLastPayment())) {
    case KVB::PrefsSaved::Saved:
        break;
    case KVB::PrefsSaved::OtherWorkOpen:
        return false;
    case KVB::PrefsSaved::NotSaved:
        if (!closeWithoutSaving())
            return false;
        break;
    }
    // A second's pause after the save, as the office is used to.
    QZM::Pause(60);
    store().MessageWrite();
    app.MenuOn();
    app.WhichWindow = 0;
    app.ShowSchool();
    return true;
}

// Returns true only for the alternate button. The default button and any other answer keep the
// window open, so changes are not dropped by a stray Return.
bool PrefsWnd::closeWithoutSaving()
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.message = QStringLiteral("The preferences were not saved. Close the window without saving "
                               "your changes?");
    q.explanation = QStringLiteral("Keep it open to keep your changes; closing it again tries "
                                   "the save once more.");
    q.defaultCaption = QStringLiteral("Keep Open");
    q.alternateCaption = QStringLiteral("Close Without Saving");
    return Prompt::question(q) == Prompt::Choice::Alternate;
}

// ---- Filling and reading back ------------------------------------------------------------------

void PrefsWnd::FillPerfsWnd()
{
    class App& app = App();
    // The store is read before any control is set, because the code below takes its values from
    // App.
    store().PerfsMassLoad();
    store().PrefsRead(About::showsLastPayment());

    UseTracksBtn->setChecked(app.trackYesNo);
    QCheckBox* const trackBoxes[] = {Track1Btn, Track2Btn, Track3Btn,
                                     Track4Btn, Track5Btn, Track6Btn};
    QLineEdit* const trackNames[] = {EFTrack1, EFTrack2, EFTrack3, EFTrack4, EFTrack5, EFTrack6};
    // App's track arrays count from 1 and the control arrays from 0: t = 0 fills the first box and
    // name from TrackNo[1] and Tracks[1]. A track is ticked when its number is above 0.
    for (size_t t = 0; t < 6; ++t) {
        trackBoxes[t]->setChecked(app.TrackNo[t + 1] > 0);
        trackNames[t]->setText(app.Tracks[t + 1]);
    }
    ShowStatusBtn->setChecked(app.ShowStatus);
    EFFreeCode->setText(app.StatFree);
    EFReducedCode->setText(app.StatReduced);
    EFR2Code->setText(app.StatR2);
    EFPay1Code->setText(app.StatP1);
    EFPay2Code->setText(app.StatP2);
    EFPay3Code->setText(app.StatP3);
    EFAdultCode->setText(app.StatAdult);
    EFGuestCCode->setText(app.StatGChild);
    EFGuestACode->setText(app.StatGAdult);
    EFMealFlag->setText(app.FlagMeal);
    EFKZPHist->setText(app.FlagKZPHistory.toString());
    DepositInFamily->setChecked(app.DepositInFamily);
    SecondMealBtn->setChecked(app.Flag2Meal);
    SecondMilkBtn->setChecked(app.Flag2Milk);
    GiveChangeBtn->setChecked(app.FlagGiveChange);
    ShowNotesBtn->setChecked(app.FlagShowNotes);
    ShowPicBtn->setChecked(app.FlagShowPic);
    FamBalBtn->setChecked(app.FamilyBalance);
    Master2page->setChecked(app.Master2Pages);
    DistDepositBtn->setChecked(app.DistDep);
    DistMealReptBtn->setChecked(app.DistMealRept);
    // A setting never stored selects none of the three.
    if (app.ShowBalanceDefault == QLatin1String("1"))
        ShowAllBal->setChecked(true);
    else if (app.ShowBalanceDefault == QLatin1String("2"))
        ShowNegBal->setChecked(true);
    else if (app.ShowBalanceDefault == QLatin1String("3"))
        ShowNoneBal->setChecked(true);
    HistoryQTY->setText(QString::number(app.PrintHistoryQty));
    smtpserver->setText(app.smptServer);
    Password->setText(app.Password);
    UserName->setText(app.UserName);
    TestAddrs->setText(app.TestEmail);
    ReturnAddress->setText(app.ReturnAddress);
    // The texts are kept as they came, so that areaText can return them unchanged if the user
    // leaves the areas alone.
    m_filledMsg1 = app.EmailMsg1;
    m_filledMsg2 = app.EmailMsg2;
    fillArea(EmailMsg1EF, m_filledMsg1);
    fillArea(EmailMsg2EF, m_filledMsg2);
    UseSSLSMTP->setChecked(app.UseSSLsmtp);
    Port->setText(app.port);
    MerchantID->setText(app.MerchantID);
    MerchantCode->setText(app.MerchantCode);
    SIPAutoCheck->setChecked(app.SIPAutoCheck);
    SNACSsingleCode->setText(app.SNACSSingleCode);
    QLineEdit* const snacs[] = {SNACSCode1, SNACSCode2, SNACSCode3,
                                SNACSCode4, SNACSCode5, SNACSCode6};
    // Pointers to App's six separate strings let the loop below pair them with the six fields by
    // position.
    const QString* const codes[] = {&app.SNACSCode1, &app.SNACSCode2, &app.SNACSCode3,
                                    &app.SNACSCode4, &app.SNACSCode5, &app.SNACSCode6};
    for (size_t t = 0; t < 6; ++t)
        snacs[t]->setText(*codes[t]);
    // Fills skip the blank first entry of App's lists; WriteForm hands the names back without it.
    fillList(TeacherList, app.Teachers);
    fillList(GradeList, app.Grades);
    smallWindow->setChecked(app.smallWindow);
    NoLunchDefault->setChecked(app.NoLunchDefault);
    SIPLastDeposit->setText(app.SIPLast);
    PrintStatusOnReport->setChecked(app.PrintStatus);
}

void PrefsWnd::FillMessage()
{
    // MessageRead must come first, as the letter's text is then taken from App's msgtext.
    store().MessageRead();
    m_filledMessage = App().msgtext;
    fillArea(message, m_filledMessage);
}

// Gathers the whole window into one form for PrefsWrite and changes neither App nor the controls.
// A control left out here would keep its f member at its default, so a new setting needs a line
// here as well as in FillPerfsWnd.
PrefsForm PrefsWnd::WriteForm() const
{
    PrefsForm f;
    Rates->WriteForm(f);
    f.UseTracksBtn = UseTracksBtn->isChecked();
    // Position counts: the first element belongs to track 1, as in the names that follow.
    f.TrackBtn = {Track1Btn->isChecked(), Track2Btn->isChecked(), Track3Btn->isChecked(),
                  Track4Btn->isChecked(), Track5Btn->isChecked(), Track6Btn->isChecked()};
    f.EFTrack = {EFTrack1->text(), EFTrack2->text(), EFTrack3->text(),
                 EFTrack4->text(), EFTrack5->text(), EFTrack6->text()};
    f.ShowStatusBtn = ShowStatusBtn->isChecked();
    f.EFFreeCode = EFFreeCode->text();
    f.EFReducedCode = EFReducedCode->text();
    f.EFPay1Code = EFPay1Code->text();
    f.EFPay2Code = EFPay2Code->text();
    f.EFPay3Code = EFPay3Code->text();
    f.EFAdultCode = EFAdultCode->text();
    f.EFGuestCCode = EFGuestCCode->text();
    f.EFGuestACode = EFGuestACode->text();
    f.EFR2Code = EFR2Code->text();
    f.EFMealFlag = EFMealFlag->text();
    f.EFKZPHist = EFKZPHist->text();
    f.SecondMealBtn = SecondMealBtn->isChecked();
    f.SecondMilkBtn = SecondMilkBtn->isChecked();
    f.GiveChangeBtn = GiveChangeBtn->isChecked();
    f.ShowNotesBtn = ShowNotesBtn->isChecked();
    f.ShowPicBtn = ShowPicBtn->isChecked();
    f.ShowAllBal = ShowAllBal->isChecked();
    f.ShowNegBal = ShowNegBal->isChecked();
    f.ShowNoneBal = ShowNoneBal->isChecked();
    f.FamBalBtn = FamBalBtn->isChecked();
    f.Master2page = Master2page->isChecked();
    f.HistoryQTY = HistoryQTY->text();
    f.DistDepositBtn = DistDepositBtn->isChecked();
    f.DistMealReptBtn = DistMealReptBtn->isChecked();
    f.DepositInFamily = DepositInFamily->isChecked();
    f.smallWindow = smallWindow->isChecked();
    f.NoLunchDefault = NoLunchDefault->isChecked();
    f.PrintStatusOnReport = PrintStatusOnReport->isChecked();
    f.smtpserver = smtpserver->text();
    f.Password = Password->text();
    f.UserName = UserName->text();
    f.TestAddrs = TestAddrs->text();
    f.ReturnAddress = ReturnAddress->text();
    f.EmailMsg1EF = areaText(EmailMsg1EF, m_filledMsg1);
    f.EmailMsg2EF = areaText(EmailMsg2EF, m_filledMsg2);
    f.UseSSLSMTP = UseSSLSMTP->isChecked();
    f.Port = Port->text();
    f.MerchantID = MerchantID->text();
    f.MerchantCode = MerchantCode->text();
    f.SIPLastDeposit = SIPLastDeposit->text();
    // Goes with the text so that the writer can tell a value the user typed from one that was only
    // filled in.
    f.SIPLastDepositTyped = m_sipTyped;
    f.SIPAutoCheck = SIPAutoCheck->isChecked();
    f.SNACSsingleCode = SNACSsingleCode->text();
    f.SNACSCode = {SNACSCode1->text(), SNACSCode2->text(), SNACSCode3->text(),
                   SNACSCode4->text(), SNACSCode5->text(), SNACSCode6->text()};
    // The rows are read from top to bottom, so an order the user made by dragging is the order
    // saved.
    f.TeacherList = TeacherList->rows();
    f.GradeList = GradeList->rows();
    f.message = areaText(message, m_filledMessage);
    return f;
}

// ---- Copied into App at once -------------------------------------------------------------------

void PrefsWnd::smtpserver_TextChange()
{
    // Runs at each change of the text, including the filling, so App has the new value before any
    // save. The handlers that follow do the same for their own fields.
    App().smptServer = smtpserver->text();
}

void PrefsWnd::UserName_TextChange()
{
    App().UserName = UserName->text();
}

void PrefsWnd::Password_TextChange()
{
    App().Password = Password->text();
}

void PrefsWnd::ReturnAddress_TextChange()
{
    App().ReturnAddress = ReturnAddress->text();
}

void PrefsWnd::TestAddrs_TextChange()
{
    App().TestEmail = TestAddrs->text();
}

void PrefsWnd::Port_TextChange()
{
    App().port = Port->text();
}

// Besides App, the About window's field is kept in step. Filling this window therefore updates it
// too, whenever the text changes.
void PrefsWnd::SIPLastDeposit_TextChange()
{
    App().SIPLast = SIPLastDeposit->text();
    About::instance()->SIPLast->setText(SIPLastDeposit->text());
}

void PrefsWnd::FamBalBtn_Action()
{
    App().FamilyBalance = FamBalBtn->isChecked();
}

void PrefsWnd::Master2page_Action()
{
    App().Master2Pages = Master2page->isChecked();
}

void PrefsWnd::DistDepositBtn_Action()
{
    App().DistDep = DistDepositBtn->isChecked();
}

void PrefsWnd::DistMealReptBtn_Action()
{
    App().DistMealRept = DistMealReptBtn->isChecked();
}

void PrefsWnd::smallWindow_Action()
{
    App().smallWindow = smallWindow->isChecked();
}

void PrefsWnd::NoLunchDefault_Action()
{
    App().NoLunchDefault = NoLunchDefault->isChecked();
}

void PrefsWnd::PrintStatusOnReport_Action()
{
    App().PrintStatus = PrintStatusOnReport->isChecked();
}

void PrefsWnd::UseSSLSMTP_Action()
{
    App().UseSSLsmtp = UseSSLSMTP->isChecked();
}

// ---- Keys of the General tab -------------------------------------------------------------------

bool PrefsWnd::EFFreeCode_KeyDown(const QString& key)
{
    return moveOn(key, EFReducedCode);
}

bool PrefsWnd::EFReducedCode_KeyDown(const QString& key)
{
    return moveOn(key, EFPay1Code);
}

bool PrefsWnd::EFR2Code_KeyDown(const QString& key)
{
    return moveOn(key, EFPay1Code);
}

bool PrefsWnd::EFPay1Code_KeyDown(const QString& key)
{
    return moveOn(key, EFPay2Code);
}

bool PrefsWnd::EFPay2Code_KeyDown(const QString& key)
{
    return moveOn(key, EFPay3Code);
}

bool PrefsWnd::EFPay3Code_KeyDown(const QString& key)
{
    return moveOn(key, EFAdultCode);
}

bool PrefsWnd::EFAdultCode_KeyDown(const QString& key)
{
    return moveOn(key, EFGuestCCode);
}

bool PrefsWnd::EFGuestCCode_KeyDown(const QString& key)
{
    return moveOn(key, EFGuestACode);
}

// The last code leads back to the first, so Return goes round the status fields.
bool PrefsWnd::EFGuestACode_KeyDown(const QString& key)
{
    return moveOn(key, EFFreeCode);
}

// The check runs on the text as it stands before the key: with 35 in the field, typing 1 first
// clears it and leaves 1. 30 itself stays. The key is never used up, since the result is false in
// every case.
bool PrefsWnd::EFKZPHist_KeyDown(const QString&)
{
    // The days of history the upload carries stay within 0 to 30: a text beyond goes at the
    // next key, before that key acts.
    if (Money::readNumber(EFKZPHist->text()) > 30)
        EFKZPHist->clear();
    if (Money::readNumber(EFKZPHist->text()) < 0)
        EFKZPHist->clear();
    return false;
}

// ---- The teacher and grade lists ---------------------------------------------------------------

void PrefsWnd::TeacherList_Open()
{
    TeacherList->setHeaderLabels({QStringLiteral("Teachers")});
}

void PrefsWnd::GradeList_Open()
{
    GradeList->setHeaderLabels({QStringLiteral("Grades")});
}

// typedEntry does the work; the false returned lets the key go on whether or not a name was added.
bool PrefsWnd::EFTeacher_KeyDown(const QString& key)
{
    typedEntry(EFTeacher, TeacherList, key, kTeacherRoom, QStringLiteral("teacher"));
    return false;
}

bool PrefsWnd::EFGrade_KeyDown(const QString& key)
{
    typedEntry(EFGrade, GradeList, key, kGradeRoom, QStringLiteral("grade"));
    return false;
}

void PrefsWnd::TeacherList_DoubleClick()
{
    removeSelected(TeacherList);
}

void PrefsWnd::GradeList_DoubleClick()
{
    removeSelected(GradeList);
}

// The names come from the store but change only the list in the window; they are saved when the
// window closes. The grades button works the same way.
void PrefsWnd::BtnGenerateTeachers_Action()
{
    listGenerated(TeacherList, store().TeacherGenerate(), kTeacherRoom, QStringLiteral("teacher"));
}

void PrefsWnd::BtnGenerateGrades_Action()
{
    listGenerated(GradeList, store().GradeGenerate(), kGradeRoom, QStringLiteral("grade"));
}

void PrefsWnd::BtnShortGrades_Action()
{
    listFixed(GradeList, kShortGrades);
}

void PrefsWnd::BtnLongGrades_Action()
{
    listFixed(GradeList, kLongGrades);
}

// ---- The test mail -----------------------------------------------------------------------------

bool PrefsWnd::testMailFieldsUsable() const
{
    const QString server = smtpserver->text();
    // A port that does not read gets its own message, which is more exact than the general one
    // below. The control character test comes first, so that a text with such characters falls
    // through to the general message.
    if (!holdsCommandBreak(server) && SmtpAccount::readServer(server).badPort) {
        Prompt::message(QStringLiteral("The port after the colon in the Outgoing Mail Server "
                                       "(SMTP) is not a number from 1 to 65535. Type the "
                                       "server's name alone or followed by a colon and its port "
                                       "(as in smtp.example.org:587) and send again."),
                        Prompt::Icon::Caution);
        return false;
    }
    // An empty server name passes both checks. For any other, an account is built from the server
    // alone, and an empty address from url() means the name cannot be used. Port, user name and
    // password are left empty, so they have no part in this answer.
    if (holdsCommandBreak(server) ||
        (!server.isEmpty() && testAccount(server, {}, {}, {}).url().isEmpty())) {
        Prompt::message(QStringLiteral("The Outgoing Mail Server (SMTP) is not a server name. "
                                       "Type the server's name (a port may follow it after a "
                                       "colon) and send again."),
                        Prompt::Icon::Caution);
        return false;
    }
    // The second member is the field's name as the user is to read it in the message.
    const struct {
        const QLineEdit* field;
        const char* name;
    } addresses[] = {{ReturnAddress, "Reply Address"}, {TestAddrs, "Test Address"}};
    for (const auto& a : addresses) {
        if (holdsCommandBreak(a.field->text())) {
            Prompt::message(QStringLiteral("The %1 holds a line break, a control character or "
                                           "an angle bracket, which no e-mail address has. "
                                           "Correct it and send again.")
                                .arg(QLatin1String(a.name)),
                            Prompt::Icon::Caution);
            return false;
        }
    }
    return true;
}

void PrefsWnd::Send_Action()
{
    // The fields go as typed; only what could change the conversation with the server is
    // refused, and a wrong account shows as the transfer's failure.
    if (!testMailFieldsUsable())
        return;
    // Starting from a fresh TestMail keeps anything from an earlier test out of this one.
    Email = TestMail{};
    Email.message.from = ReturnAddress->text();
    Email.message.fromName = QStringLiteral("Admin");
    Email.message.to = {TestAddrs->text()};
    Email.message.toNames = {QStringLiteral("Test Email")};
    // The account is built from the fields at this moment, so the test uses what is typed now,
    // saved or not.
    Email.account =
        testAccount(smtpserver->text(), Port->text(), UserName->text(), Password->text());
    Email.message.subject = QStringLiteral("Test Email");
    Email.message.body =
        QStringLiteral("If you received this email the test worked. Congratulations.");
    DoUpload();
}

// Starts sending what Send_Action has put into Email and returns without waiting for the outcome,
// which comes through testMailEnded. The member d is set only once the transfer has started, and
// closeEvent looks there for a test still running.
void PrefsWnd::DoUpload()
{
    // Drops the transfer of the previous test; on the first test there is none, and deleting a
    // null pointer does nothing.
    delete d.data();
    auto* transfer = new UploadCURL(this);
    // The exchange carries the login the office just typed: nothing of it is kept.
    transfer->TraceSend = false;
    // Connected before send is called, so that an end of the transfer cannot be missed.
    connect(transfer, &UploadCURL::finished, this,
            [this, transfer] { testMailEnded(transfer->failure()); });
    // When the transfer does not start, it is deleted here and the button stays enabled for
    // another try.
    if (!transfer->send(Email.account, Email.message)) {
        delete transfer;
        return;
    }
    d = transfer;
    // One test at a time: the button waits for this one's outcome.
    Send->setEnabled(false);
}

// Called when the transfer ends, well or badly. The button is enabled before the message is shown,
// so a new test is possible after either outcome.
void PrefsWnd::testMailEnded(const MailFailure& failure)
{
    Send->setEnabled(true);
    // Code 0 is libcurl's success. Any other code is shown as a number along with its explanation,
    // and the user can look for that number in the help text below.
    if (failure.curlCode == 0)
        Prompt::message(
            QStringLiteral("Test emailwas sent. Please check your inbox in a few minutes."));
    else
        Prompt::message(MailFailure::after(QStringLiteral("Error: ") +
                                               QString::number(failure.curlCode) +
                                               QStringLiteral("Email failed to send."),
                                           failure.explanation()),
                        Prompt::Icon::Caution);
}

void PrefsWnd::BevelButton7_Action()
{
    // Two carriage returns end the line and leave an empty one between the paragraphs. Error 67,
    // which the text explains, is libcurl's code for a login the server refused.
    const QString paragraphBreak = QString(2, kCR);
    Prompt::message(
        QStringLiteral("Error 67 can be related to two things that we have see so far:") +
        paragraphBreak +
        QStringLiteral("1-Gmail requires that you open security to use apps that are not "
                       "approved by google. Check the manual for further details.") +
        paragraphBreak +
        QStringLiteral("2-Gmail may restrict too many log-in attempts requiring you to try back "
                       "later after many emails have already been sent."));
}
