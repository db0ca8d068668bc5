// The Account Manager window: its making, opening and closing, the data entry and browse
// modes, and the handlers that fill its lists and menus.

#include "accounts/Data.h"

#include "accounts/DataLayout.h"
#include "app/App.h"
#include "app/Menu.h"
#include "applications/ApplicationInfo.h"
#include "common/FieldEvents.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "mail/EmailWizard.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QAction>
#include <QHeaderView>
#include <QPainter>
#include <QMenuBar>
#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>

namespace {

const QString kTitle = QStringLiteral("Account Manager");
std::function<void(const QString&)>& buildCheck()
{
    static std::function<void(const QString&)> check;
    return check;
}

KVB& store()
{
    return *App().RDB;
}

// The message is joined here, once, by Qt: a std::string joining inlined into each fetch made
// GCC 12 at -O2 warn of a copy past the string's end that cannot happen.
[[noreturn]] void missingControl(const char* name)
{
    throw std::logic_error(
        QStringLiteral("no control %1 of its class").arg(QLatin1String(name)).toStdString());
}

// The control registered under the name, which must be of the class T.
template <class T> T* fetch(QWidget* window, const char* name)
{
    for (QObject* child : window->findChildren<QObject*>(QLatin1String(name))) {
        if (T* control = qobject_cast<T*>(child))
            return control;
    }
    missingControl(name);
}

} // namespace

// ---- The one window -----------------------------------------------------------------------------

void Data::setBuildCheck(std::function<void(const QString& name)> check)
{
    buildCheck() = std::move(check);
}

QWidget* Data::make()
{
    try {
        return new Data;
    } catch (const std::exception&) {
        Prompt::message(QStringLiteral("The Account Manager could not be opened."),
                        Prompt::Icon::Stop);
        return nullptr;
    }
}

Data* Data::shared()
{
    if (auto* open = Windows::find<Data>())
        return open;
    auto* made = static_cast<Data*>(make());
    if (made) {
        Windows::add(made);
        made->show();
    }
    return made;
}

Data::Data() : ElasticWindow(nullptr)
{
    // The window's own settings.
    setObjectName(QStringLiteral("Data"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(907, 651);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    CreateControls();

    // Every control follows the window's size, those in the group boxes too; the program's
    // menubar stands above them.
    for (QWidget* control : std::as_const(m_controls))
        elastic().Controls.append(control);
    m_menuBar = Menu::create(this);
    const int barHeight = m_menuBar->sizeHint().height();
    for (QWidget* control : std::as_const(m_controls)) {
        if (control->parentWidget() == this)
            control->move(control->x(), control->y() + barHeight);
    }
    resize(width(), height() + barHeight);
    m_menuBar->setGeometry(0, 0, width(), barHeight);
    Menu::SetEnableMenuItems(this, [this] { Event_EnableMenuItems(); });

    bindEvents();
    Windows::add(this);
}

Data::~Data() = default;

void Data::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
}

void Data::createRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const DataLayout::Record& record = DataLayout::records()[size_t(row)];
        if (buildCheck())
            buildCheck()(QLatin1String(record.name));
        m_controls.append(DataLayout::make(record, this));
    }
}

void Data::_CreateControls0()
{
    createRows(0, DataLayout::kFirstChunkEnd);
    GroupBox1 = fetch<QGroupBox>(this, "GroupBox1");
    StaticText12 = fetch<QLabel>(this, "StaticText12");
    StaticText13 = fetch<QLabel>(this, "StaticText13");
    Last_Deposit = fetch<QLabel>(this, "Last_Deposit");
    Deposit_Total = fetch<QLabel>(this, "Deposit_Total");
    Last_Deposit_Date = fetch<QLabel>(this, "Last_Deposit_Date");
    StaticText14 = fetch<QLabel>(this, "StaticText14");
    StaticText15 = fetch<QLabel>(this, "StaticText15");
    StaticText16 = fetch<QLabel>(this, "StaticText16");
    StaticText17 = fetch<QLabel>(this, "StaticText17");
    StaticText18 = fetch<QLabel>(this, "StaticText18");
    Lunches = fetch<QLabel>(this, "Lunches");
    Breakfasts = fetch<QLabel>(this, "Breakfasts");
    Milks = fetch<QLabel>(this, "Milks");
    Snacks = fetch<QLabel>(this, "Snacks");
    Ala_Carte = fetch<QLabel>(this, "Ala_Carte");
    StaticText19 = fetch<QLabel>(this, "StaticText19");
    Balance = fetch<QLabel>(this, "Balance");
    StaticText121 = fetch<QLabel>(this, "StaticText121");
    FamBal = fetch<QLabel>(this, "FamBal");
    Last_Transaction_Date = fetch<QLabel>(this, "Last_Transaction_Date");
    GroupBox3 = fetch<QGroupBox>(this, "GroupBox3");
    Block_Lunch = fetch<QCheckBox>(this, "Block_Lunch");
    Block_Breakfast = fetch<QCheckBox>(this, "Block_Breakfast");
    Block_Milk = fetch<QCheckBox>(this, "Block_Milk");
    Block_Ala = fetch<QCheckBox>(this, "Block_Ala");
    StaticText1 = fetch<QLabel>(this, "StaticText1");
    StaticText2 = fetch<QLabel>(this, "StaticText2");
    StaticText3 = fetch<QLabel>(this, "StaticText3");
    StaticText4 = fetch<QLabel>(this, "StaticText4");
}

void Data::_CreateControls1()
{
    createRows(DataLayout::kFirstChunkEnd + 1, DataLayout::kSecondChunkEnd);
    ID = fetch<QLineEdit>(this, "ID");
    Last = fetch<QLineEdit>(this, "Last");
    First = fetch<QLineEdit>(this, "First");
    StaticText5 = fetch<QLabel>(this, "StaticText5");
    StatusLabel = fetch<QLabel>(this, "StatusLabel");
    Teacher = fetch<QComboBox>(this, "Teacher");
    StaticStatus = fetch<QLabel>(this, "StaticStatus");
    Status = fetch<QLineEdit>(this, "Status");
    EFFamilyID = fetch<QLineEdit>(this, "EFFamilyID");
    Track = fetch<QLineEdit>(this, "Track");
    Phone = fetch<QLineEdit>(this, "Phone");
    StaticText7 = fetch<QLabel>(this, "StaticText7");
    Address = fetch<QLineEdit>(this, "Address");
    StaticText8 = fetch<QLabel>(this, "StaticText8");
    StaticText9 = fetch<QLabel>(this, "StaticText9");
    StaticText10 = fetch<QLabel>(this, "StaticText10");
    City = fetch<QLineEdit>(this, "City");
    ST = fetch<QLineEdit>(this, "ST");
    Zip = fetch<QLineEdit>(this, "Zip");
    email = fetch<QLineEdit>(this, "email");
    TrackLabel = fetch<QLabel>(this, "TrackLabel");
    StaticTrack = fetch<QLabel>(this, "StaticTrack");
    EFNotes = fetch<QPlainTextEdit>(this, "EFNotes");
    ListAccounts = fetch<SortableListbox>(this, "ListAccounts");
    View = fetch<QLabel>(this, "View");
    Mode = fetch<QLabel>(this, "Mode");
    SaveNew = fetch<QPushButton>(this, "SaveNew");
    CommonData = fetch<QCheckBox>(this, "CommonData");
    // It lies below the window's lower edge at any size: it stays hidden there, out of the
    // keyboard's and a screen reader's way, in either mode.
    Separator1 = fetch<QFrame>(this, "Separator1");
    APicture = fetch<Canvas>(this, "APicture");
}

void Data::_CreateControls2()
{
    createRows(DataLayout::kSecondChunkEnd + 1, DataLayout::kControlCount - 1);
    StaticText22 = fetch<QLabel>(this, "StaticText22");
    StaticText23 = fetch<QLabel>(this, "StaticText23");
    PrintWindow = fetch<BevelButton>(this, "PrintWindow");
    Delete = fetch<BevelButton>(this, "Delete");
    ShowAll = fetch<BevelButton>(this, "ShowAll");
    ClearNew = fetch<BevelButton>(this, "ClearNew");
    ClearPic = fetch<BevelButton>(this, "ClearPic");
    PIN = fetch<QLineEdit>(this, "PIN");
    StaticText24 = fetch<QLabel>(this, "StaticText24");
    EmailBtn = fetch<BevelButton>(this, "EmailBtn");
    FindName = fetch<QLineEdit>(this, "FindName");
    Srch = fetch<BevelButton>(this, "Srch");
    ShowClass = fetch<MenuButton>(this, "ShowClass");
    ShowStatus = fetch<MenuButton>(this, "ShowStatus");
    BevelButton5 = fetch<MenuButton>(this, "BevelButton5");
    Siblings = fetch<QComboBox>(this, "Siblings");
    GetPicture = fetch<BevelButton>(this, "GetPicture");
    Label1 = fetch<QLabel>(this, "Label1");
    PictureButton1 = fetch<EHPictureButton>(this, "PictureButton1");
    TrackLabel1 = fetch<QLabel>(this, "TrackLabel1");
    Grade = fetch<QComboBox>(this, "Grade");
    ShowGrade = fetch<MenuButton>(this, "ShowGrade");
    LetterPop = fetch<QComboBox>(this, "LetterPop");
    StaticText241 = fetch<QLabel>(this, "StaticText241");
    BtnApplicaiton = fetch<BevelButton>(this, "BtnApplicaiton");
    LetterPop1 = fetch<QComboBox>(this, "LetterPop1");
    Label2 = fetch<QLabel>(this, "Label2");
    EnrollmentDate = fetch<CalendarSelector>(this, "EnrollmentDate");
    BirthDate = fetch<CalendarSelector>(this, "BirthDate");
}

void Data::bindEvents()
{
    // Return presses SaveNew wherever the focus is, though the window is no dialog.
    FieldEvents::setDefaultButton(this, SaveNew);
    WindowAccess::name(
        {{ListAccounts, "Students"}, {FindName, "Search by last name"}, {APicture, "Photo"}});
    ListAccounts->SortColumn = [this](int column) { return ListAccounts_SortColumn(column); };
    connect(BtnApplicaiton, &QPushButton::clicked, this, &Data::BtnApplicaiton_Action);
    for (QComboBox* popup : {LetterPop, LetterPop1})
        connect(popup, &QComboBox::currentIndexChanged, this,
                [this, popup] { LetterPop_Change(popup); });

    connect(SaveNew, &QPushButton::clicked, this, &Data::SaveNew_Action);
    connect(PrintWindow, &QPushButton::clicked, this, &Data::PrintWindow_Action);
    connect(Delete, &QPushButton::clicked, this, &Data::Delete_Action);
    connect(ShowAll, &QPushButton::clicked, this, &Data::ShowAll_Action);
    connect(ClearNew, &QPushButton::clicked, this, &Data::ClearNew_Action);
    connect(ClearPic, &QPushButton::clicked, this, &Data::ClearPic_Action);
    connect(EmailBtn, &QPushButton::clicked, this, &Data::EmailBtn_Action);
    connect(Srch, &QPushButton::clicked, this, &Data::Srch_Action);
    connect(GetPicture, &QPushButton::clicked, this, &Data::GetPicture_Action);
    connect(ShowClass, &MenuButton::Action, this,
            [this](qint64, const QString& item) { ShowClass_Action(item); });
    connect(ShowGrade, &MenuButton::Action, this,
            [this](qint64, const QString& item) { ShowGrade_Action(item); });
    connect(ShowStatus, &MenuButton::Action, this,
            [this](qint64 item, const QString&) { ShowStatus_Action(item); });
    connect(BevelButton5, &MenuButton::Action, this,
            [this](qint64, const QString& item) { BevelButton5_Action(item); });
    connect(Siblings, &QComboBox::currentIndexChanged, this, &Data::Siblings_Change);
    FieldEvents::onDoubleClick(ListAccounts, [this](int) { ListAccounts_DoubleClick(); });
    FieldEvents::onKeyDown(FindName, [this](const QString& key) { return FindName_KeyDown(key); });
    FieldEvents::downIntoList(FindName, ListAccounts);
    FieldEvents::onLostFocus(Status, [this] { Status_LostFocus(); });
    FieldEvents::onLostFocus(Track, [this] { Track_LostFocus(); });
    APicture->installEventFilter(this);
    installListPainter();
    revealablePin();

    // The opening handlers run as the controls are made.
    Teacher_Open();
    // Grade opens as Teacher does: one refresh fills both.
    ListAccounts_Open();
    APicture_Open();
    ShowStatus_Open();
    BevelButton5_Open();
    ShowGrade_Open();
    LetterPop_Open(LetterPop);
    LetterPop_Open(LetterPop1);
    EnrollmentDate_Open();
    BirthDate_Open();
}

// ---- Opening and closing ------------------------------------------------------------------------

void Data::Open()
{
    class App& app = App();
    try {
        Code::CenterStage(this);
        if (app.trackYesNo) {
            TrackLabel->setPalette(StatusLabel->palette());
            QFont bold = TrackLabel->font();
            bold.setBold(true);
            TrackLabel->setFont(bold);
        }
        app.trans = QStringLiteral("Data");
        app.menuOff();
        QZM::MoveToSaved(this, app.WndDataL, app.WndDataT);
        KVB& rdb = store();
        if (rdb.CountStudentCursor(
                SqlQuery(QStringLiteral("SELECT ID FROM Students WHERE ID > 0 LIMIT 1"))) > 0) {
            TurnOnEntry();
            ListAccounts_Open();
            listStudents(QStringLiteral("ID > 0"));
        } else {
            Prompt::beep();
            TurnOnEntry();
        }
        FindName->setFocus();
    } catch (const std::exception&) {
        Prompt::message(QStringLiteral("The RDB module was shutdown early"));
    }
}

void Data::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void Data::Event_Close()
{
    class App& app = App();
    app.WndDataT = QString::number(y());
    app.WndDataL = QString::number(x());
    app.WhichWindow = 0;
    app.ShowSchool();
    app.MenuOn();
    app.trans.clear();
}

void Data::Event_EnableMenuItems()
{
    App().menuOff();
    ::Menu()->item(QStringLiteral("FileClose"))->setEnabled(true);
}

// ---- Modes and the form -------------------------------------------------------------------------

void Data::TurnOffBrowse()
{
    Delete->hide();
    SaveNew->setText(QStringLiteral("Add New Record"));
}

void Data::TurnOnBrowse()
{
    ShowAll->show();
    Delete->show();
    CommonData->hide();
    TurnOffEntry();
    Mode->setText(QStringLiteral("Browse Mode"));
    ClearData();
}

void Data::TurnOffEntry()
{
    SaveNew->setText(QStringLiteral("Save Current Record"));
}

void Data::TurnOnEntry()
{
    ClearNew->show();
    SaveNew->show();
    TurnOffBrowse();
    ClearData();
    ID->setReadOnly(false);
    Mode->setText(QStringLiteral("Data Entry Mode"));
}

void Data::ClearData()
{
    for (QCheckBox* box : {Block_Lunch, Block_Breakfast, Block_Milk, Block_Ala})
        box->setChecked(false);
    BtnApplicaiton->setText(QStringLiteral("Application Info"));
    for (QLabel* value : {Balance, Last_Deposit, Deposit_Total, Last_Deposit_Date, Lunches,
                          Breakfasts, Milks, Snacks, Ala_Carte, Last_Transaction_Date})
        value->clear();
    Address->clear();
    EFFamilyID->clear();
    // "Remember Common Data" keeps what a run of new students of one class share.
    if (!CommonData->isChecked()) {
        for (QLineEdit* field : {Zip, ST, City, Track, Status})
            field->clear();
        StaticTrack->clear();
        StaticStatus->clear();
        Teacher->setCurrentText(QString());
    }
    for (QLineEdit* field : {Phone, Last, First, email, PIN, ID})
        field->clear();
    Grade->setCurrentText(QString());
    APicture->setBackdrop(QPixmap());
    EFNotes->clear();
    App().ClearVariables();
    ID->setReadOnly(false);
    FamBal->clear();
    Siblings->clear();
    Siblings->hide();
    EnrollmentDate->Clear();
    BirthDate->Clear();
    CurrentImage.clear();
}

void Data::revealablePin()
{
    PIN->setEchoMode(QLineEdit::Password);
    // An eye drawn here: no icon theme is installed on every machine.
    QPixmap eye(16, 16);
    eye.fill(Qt::transparent);
    {
        QPainter painter(&eye);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1.2));
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        painter.setBrush(palette().color(QPalette::WindowText));
        painter.drawEllipse(QRectF(6, 6, 4, 4));
    }
    QAction* reveal = PIN->addAction(QIcon(eye), QLineEdit::TrailingPosition);
    reveal->setObjectName(QStringLiteral("RevealPIN"));
    reveal->setCheckable(true);
    reveal->setToolTip(QStringLiteral("Show the PIN"));
    connect(reveal, &QAction::toggled, this, [this, reveal](bool showing) {
        PIN->setEchoMode(showing ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setToolTip(showing ? QStringLiteral("Hide the PIN")
                                   : QStringLiteral("Show the PIN"));
    });
}

// ---- Opening handlers ---------------------------------------------------------------------------

void Data::Teacher_Open()
{
    PopulateTeacher();
}

void Data::PopulateTeacher()
{
    class App& app = App();
    QZM::ReadTeachers();
    for (QComboBox* box : {Teacher, Grade}) {
        const QString typed = box->currentText();
        box->clear();
        // Element 0 stands for no name and is not offered.
        box->addItems((box == Teacher ? app.Teachers : app.Grades).mid(1));
        box->setCurrentText(typed);
    }
    for (MenuButton* menu : {ShowClass, ShowGrade}) {
        menu->DeleteAllRows();
        for (const QString& name : (menu == ShowClass ? app.Teachers : app.Grades).mid(1))
            menu->AddRow(name);
    }
}

void Data::ListAccounts_Open()
{
    ListAccounts->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
}

void Data::APicture_Open()
{
    // Photos dropped on the canvas: ".bmp", ".gif", ".jpg" and ".jpeg" files.
    APicture->setAcceptDrops(true);
}

void Data::ShowStatus_Open()
{
    ShowStatus->DeleteAllRows();
    ShowStatus->AddRows(
        {"Free", "Reduced", "Reduced 2", "Pay 1", "Pay 2", "Pay 3", "Adult", "X-ed Out"});
}

void Data::BevelButton5_Open()
{
    class App& app = App();
    BevelButton5->DeleteAllRows();
    BevelButton5->AddRow(QStringLiteral("Track 0"));
    for (size_t track = 1; track <= 6; ++track) {
        if (!app.Tracks[track].isEmpty())
            BevelButton5->AddRow(QString::number(track) + QLatin1Char('-') + app.Tracks[track]);
    }
}

void Data::LetterPop_Open(QComboBox* popup)
{
    class App& app = App();
    app.WindowOpening = true;
    store().DBLoadLetterPop(popup);
    // Cleared even when no template could be listed: left set, it would silence the template
    // pop-ups of this window and the family manager until a later fill.
    app.WindowOpening = false;
}

void Data::EnrollmentDate_Open()
{
    EnrollmentDate->Title->setText(QStringLiteral("Enrollment Date"));
}

void Data::BirthDate_Open()
{
    BirthDate->Title->setText(QStringLiteral("Birthdate"));
}

// ---- Control handlers ---------------------------------------------------------------------------

bool Data::ListAccounts_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(ListAccounts, column);
}

void Data::BtnApplicaiton_Action()
{
    ApplicationInfo::openFor({ID, First, Last, Status});
}

void Data::LetterPop_Change(QComboBox* popup)
{
    if (App().WindowOpening || popup->currentIndex() <= 0)
        return;
    const QString id = ID->text();
    const QString name = First->text() + QLatin1Char(' ') + Last->text();
    const bool mail = popup == LetterPop;
    const QString subject = popup->currentText();
    const bool unsendable = mail && hasUnsendableAddress();
    if (unsendable)
        Prompt::message(QStringLiteral("The e-mail address of this account holds a character "
                                       "that cannot be sent: no recipient was added."),
                        Prompt::Icon::Caution);
    // Back to "Choose a letter" first, so the same template can be chosen again.
    {
        const QSignalBlocker quiet(popup);
        popup->setCurrentIndex(0);
    }
    EmailWizard::AccountHandOff(QStringLiteral("Students"), mail,
                                unsendable ? QList<EmailWizard::Recipient>{}
                                : mail     ? EmailWizard::studentEmailRows(id, name, email->text())
                                           : QList<EmailWizard::Recipient>{{id, name, QString()}},
                                subject);
}
