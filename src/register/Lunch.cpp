// The register window: its making and opening, its controls' handlers and its close. The
// processing of an entry (dispatch, counting, items, commit, backups) is in
// lunch_processing.cpp.

#include "register/Lunch.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/BackupFile.h"
#include "common/CalendarDate.h"
#include "common/Dates.h"
#include "common/ElasticCanvas.h"
#include "common/FieldEvents.h"
#include "common/GeneralUtils.h"
#include "common/Keyboard.h"
#include "common/ListControl.h"
#include "common/PendingSearch.h"
#include "common/Pictures.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/WaitNotice.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "register/AlaCarte.h"
#include "register/Design.h"
#include "register/ScanKeeper.h"
#include "register/TrackData.h"
#include "register/WndMakeChange.h"
#include "store/CaseFold.h"
#include "store/KVB.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <type_traits>

namespace {

const QString kSystem = QStringLiteral("System");
const QColor kBlue(24, 34, 205);
const QColor kCounterRed(237, 24, 30);
const QColor kRed(255, 0, 0);
const QColor kGreen(29, 141, 35);

// The selections of the student picker, in the records' own order (that of their IDs), which
// the engine reads without sorting: the picker sorts its rows by their text, and students of
// the same name stay in that order, as a name search lists them. The lock row (ID -1) is no
// student.
// Every student but the posting lock's row, from the names kept in memory: as "WHERE ID <> -1"
// reads them in record order and the picker's sort orders them.
NameIndex::Search everyStudent()
{
    NameIndex::Search search;
    search.withoutLockRow = true;
    return search;
}
const QString kClassStudents =
    QStringLiteral("Select rowid, ID, Last, First from Students WHERE ") +
    CaseFold::like(u"Teacher") + QStringLiteral(" AND ID <> -1 ORDER BY rowid");

void setTextColor(QWidget* control, const QColor& color)
{
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
}

// Column widths of a list as shares of its width; columns without a share are hidden.
// On the item list and on the sortable lists alike.
template <class List> void applyWidths(List* list, const std::vector<int>& percents)
{
    const int width = list->viewport()->width();
    for (int column = 0; column < list->columnCount(); ++column) {
        const bool shown = size_t(column) < percents.size();
        list->setColumnHidden(column, !shown);
        if (shown)
            list->setColumnWidth(column, width * percents[size_t(column)] / 100);
    }
}

const std::vector<int> kAlaListWidths{15, 55, 30};
const std::vector<int> kBufferListWidths{22, 35, 20, 23};

} // namespace

// ---- Making and laying out --------------------------------------------------------------------

Lunch::Lunch() : ElasticWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Lunch"));
    // The one register from now on: everything its opening reaches finds this window.
    Windows::add(this);
    // From before the opening, whose warning may be up when the first student is scanned.
    m_keeper = new ScanKeeper(this, [this] { QTimer::singleShot(0, this, &Lunch::takeKeptScans); });
    // A scan typed while the station waits for the server is taken once the wait is over
    // (or kept, when a box comes up): never thrown away.
    WaitNotice::letKeysThrough(this);
    Layout();
    CreateControls();
    openControls();
    connect(CalendarDate1, &CalendarDate::dayChanged, this, &Lunch::sayNewDay);
    connect(&App(), &App::serverJoined, this, &Lunch::readLists);
    elastic().Controls = m_controls;
    // Controls keep their text sizes at any window size.
    ResizeFonts(false, false);
    ElasticWindow::Event_Open();
    // A sizing pass puts back the recorded text sizes; the mode buttons show the mode again.
    UpdateState();
}

Lunch::~Lunch() = default;

void Lunch::provide()
{
    WorkWindows::provide(QStringLiteral("Lunch"), [] { return Windows::shared<Lunch>(); });
}

void Lunch::Layout()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(934, 700);
    setWindowTitle(QString());
}

template <class Control>
Control* Lunch::make(const char* controlName, QWidget* parent, const QRect& place)
{
    // Places are window coordinates; a control inside another is placed relative to it.
    QWidget* holder = parent ? parent : this;
    Control* control = nullptr;
    if constexpr (std::is_same_v<Control, BevelButton>)
        control = new BevelButton(QString(), holder);
    else
        control = new Control(holder);
    control->setObjectName(QString::fromLatin1(controlName));
    const QPoint origin = holder == this ? QPoint() : holder->mapTo(this, QPoint());
    control->setGeometry(place.translated(-origin));
    m_controls << control;
    return control;
}

namespace {
QLabel* caption(QLabel* label, const QString& text, const QFont& font,
                Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    label->setText(text);
    label->setFont(font);
    label->setAlignment(alignment);
    return label;
}

BevelButton* button(BevelButton* control, const QString& text, const QFont& font,
                    bool toggle = false, bool down = false)
{
    control->setText(text);
    control->setFont(font);
    control->setFocusPolicy(Qt::NoFocus); // pressing one leaves the focus in the entry field
    control->setCheckable(toggle);
    control->setChecked(down);
    return control;
}

template <class List> List* listBox(List* list, int columns, bool headings, const QFont& font)
{
    list->setColumnCount(columns);
    list->setHeaderHidden(!headings);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::ClickFocus);
    list->setFont(font);
    return list;
}
} // namespace

void Lunch::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
}

void Lunch::_CreateControls0()
{
    MealPic = make<ElasticCanvas>("MealPic", nullptr, {0, 0, 934, 67});
    MealPic->setBackdrop(Lunchh());
    BevelButton1 = button(make<BevelButton>("BevelButton1", MealPic, {766, 40, 160, 20}),
                          QStringLiteral("Refresh Transactions"),
                          Design::font(QStringLiteral("Arial Black"), 10));
    CalendarDate1 = make<CalendarDate>("CalendarDate1", MealPic, {622, 26, 136, 36});
    CalendarDate1->setVisible(false);
    BevelButton2 =
        button(make<BevelButton>("BevelButton2", MealPic, {766, 13, 160, 20}),
               QStringLiteral("Tracks Info"), Design::font(QStringLiteral("Arial Black"), 10));
    Rectangle1 = make<Rectangle>("Rectangle1", nullptr, {14, 489, 274, 100});
    Rectangle1->FillColor = kGreen;
    MealBtn = button(make<BevelButton>("MealBtn", Rectangle1, {23, 497, 71, 83}),
                     QStringLiteral("Meal"), Design::font(kSystem, 16, true), true, true);
    AlaBtn = button(make<BevelButton>("AlaBtn", Rectangle1, {180, 497, 100, 83}),
                    QStringLiteral("Ala Carte"), Design::font(kSystem, 12), true);
    Milkbtn = button(make<BevelButton>("Milkbtn", Rectangle1, {104, 497, 66, 83}),
                     QStringLiteral("Milk"), Design::font(kSystem, 12), true);
    AlaList = listBox(make<QTreeWidget>("AlaList", nullptr, {283, 155, 140, 200}), 3, false,
                      Design::font(kSystem, 14));
    AlaList->header()->setSectionResizeMode(QHeaderView::Interactive);
    StaticText1 = caption(make<QLabel>("StaticText1", nullptr, {295, 362, 47, 16}),
                          QStringLiteral("Total"), Design::font(kSystem, 14));
    AlaTotal = caption(make<QLabel>("AlaTotal", nullptr, {342, 356, 81, 27}), QString(),
                       Design::font(kSystem, 14));
    StaticText7 = caption(make<QLabel>("StaticText7", nullptr, {9, 213, 47, 16}),
                          QStringLiteral("Meals"), Design::font(kSystem, 14), Qt::AlignCenter);
    StaticText13 =
        caption(make<QLabel>("StaticText13", nullptr, {9, 265, 101, 24}),
                QStringLiteral("Deposit Amt:"), Design::font(kSystem, 14), Qt::AlignCenter);
    KeepDefault = make<QCheckBox>("KeepDefault", nullptr, {13, 458, 120, 27});
    KeepDefault->setText(QStringLiteral("Keep Default"));
    KeepDefault->setFont(Design::font(kSystem, 14));
    KeepDefault->setFocusPolicy(Qt::NoFocus);
    Status = caption(make<QLabel>("Status", nullptr, {283, 103, 89, 21}), QString(),
                     Design::font(QStringLiteral("Geneva"), 10));
    Entry = caption(make<QLabel>("Entry", nullptr, {237, 466, 48, 19}), QStringLiteral("Entry"),
                    Design::font(kSystem, 16));
    EnterID = make<KeyField>("EnterID", nullptr, {295, 466, 128, 26});
    EnterID->setFont(Design::font(kSystem, 14));
    // Twelve letters or digits at most; Return, Tab and Enter still reach the key handler.
    EnterID->setMaxLength(12);
    EnterID->setTabStays(true);
    EnterID->setAccessibleDescription(
        QStringLiteral("Tab or Return ends an entry; F6 goes on to the next control"));
    EnterID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,12}")), EnterID));
    efBal = caption(make<QLabel>("efBal", nullptr, {16, 74, 256, 50}), QString(),
                    Design::font(kSystem, 16, true));
    StaticText6 = caption(make<QLabel>("StaticText6", nullptr, {283, 127, 112, 16}),
                          QStringLiteral("Ala Carte"), Design::font(kSystem, 14));
    EFNotes = make<QTextEdit>("EFNotes", nullptr, {15, 386, 408, 68});
    EFNotes->setFont(Design::font(kSystem, 12));
    EFNotes->setReadOnly(true);
    EFNotes->setFocusPolicy(Qt::ClickFocus);
    EFNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void Lunch::_CreateControls1()
{
    const QFont big = Design::font(kSystem, 16, true);
    const QFont small = Design::font(kSystem, 12, true);
    Save = button(make<BevelButton>("Save", nullptr, {294, 497, 131, 49}), QStringLiteral("Save"),
                  big);
    Clear = button(make<BevelButton>("Clear", nullptr, {13, 640, 79, 47}), QStringLiteral("Clear"),
                   big);
    ShowBalance = button(make<BevelButton>("ShowBalance", nullptr, {97, 640, 189, 47}),
                         QStringLiteral("Show Balance"), big);
    MakeChange = button(make<BevelButton>("MakeChange", nullptr, {164, 592, 124, 44}),
                        QStringLiteral("Make Change"), big);
    Rectangle3 = make<Rectangle>("Rectangle3", nullptr, {13, 709, 274, 43});
    Rectangle3->FillColor = kGreen;
    MealBtn2 = button(make<BevelButton>("MealBtn2", Rectangle3, {22, 717, 71, 26}),
                      QStringLiteral("Meal"), big, true, true);
    AlaBtn2 = button(make<BevelButton>("AlaBtn2", Rectangle3, {179, 717, 100, 26}),
                     QStringLiteral("Ala Carte"), big, true);
    Milkbtn2 = button(make<BevelButton>("Milkbtn2", Rectangle3, {103, 717, 66, 26}),
                      QStringLiteral("Milk"), big, true);
    MakeChange1 = button(make<BevelButton>("MakeChange1", nullptr, {234, 754, 122, 27}),
                         QStringLiteral("Make Change"), small);
    ShowBalance1 = button(make<BevelButton>("ShowBalance1", nullptr, {98, 756, 131, 25}),
                          QStringLiteral("Show Balance"), small);
    Clear1 = button(make<BevelButton>("Clear1", nullptr, {16, 756, 78, 25}),
                    QStringLiteral("Clear"), small);
    Save1 = button(make<BevelButton>("Save1", nullptr, {295, 717, 61, 29}), QStringLiteral("Save"),
                   big);
    BufferList = make<SortableListbox>("BufferList", nullptr, {435, 66, 335, 452});
    listBox(BufferList, 8, true, Design::font(QStringLiteral("Geneva"), 10));
    StaticText4 = caption(make<QLabel>("StaticText4", nullptr, {279, 74, 87, 21}),
                          QStringLiteral("Total Saved"), Design::font(kSystem, 14));
    TotalEntries = caption(make<QLabel>("TotalEntries", nullptr, {366, 72, 60, 27}), QString(),
                           Design::font(QStringLiteral("Geneva"), 14));
    StudentList = make<SortableListbox>("StudentList", nullptr, {770, 112, 161, 406});
    listBox(StudentList, 1, false, Design::font(QStringLiteral("Arial"), 12));
    StudentList->rows().setNameColumn(0);
    FindName = make<KeyField>("FindName", nullptr, {770, 90, 161, 22});
    FindName->setFocusPolicy(Qt::ClickFocus);
    ShowClass = make<QComboBox>("ShowClass", nullptr, {770, 68, 164, 20});
    ShowClass->setFont(Design::font(QStringLiteral("Arial Black"), 11));
    ShowClass->setFocusPolicy(Qt::ClickFocus);
    ShowClass->addItem(QStringLiteral("Show All"));
    AddMilk = button(make<BevelButton>("AddMilk", nullptr, {295, 600, 131, 58}),
                     QStringLiteral("Milk +"), big);
    AddMeal = button(make<BevelButton>("AddMeal", nullptr, {295, 548, 131, 51}),
                     QStringLiteral("Meal +"), big);
}

void Lunch::_CreateControls2()
{
    const QFont small = Design::font(kSystem, 12, true);
    const QFont label = Design::font(kSystem, 14);
    const QFont value = Design::font(kSystem, 18, true);
    AddMeal1 = button(make<BevelButton>("AddMeal1", nullptr, {362, 717, 60, 29}),
                      QStringLiteral("Meal +"), small);
    AddMilk1 = button(make<BevelButton>("AddMilk1", nullptr, {363, 754, 60, 27}),
                      QStringLiteral("Milk +"), small);
    TransactionData = make<QGroupBox>("TransactionData", nullptr, {10, 135, 262, 248});
    TransactionData->setTitle(QStringLiteral("TRANSACTION DATA"));
    TransactionData->setFont(Design::font(QStringLiteral("Helvetica"), 12));
    // The captions of the meals and the cash stand on the box, which a style sheet may fill:
    // they are drawn over it.
    StaticText7->raise();
    StaticText13->raise();
    QGroupBox* box = TransactionData;
    StaticText2 = caption(make<QLabel>("StaticText2", box, {13, 157, 88, 18}),
                          QStringLiteral("Account #:"), label, Qt::AlignCenter);
    StaticText3 = caption(make<QLabel>("StaticText3", box, {20, 180, 56, 18}),
                          QStringLiteral("Name:"), label, Qt::AlignCenter);
    ID = caption(make<QLabel>("ID", box, {101, 155, 158, 20}), QString(), value);
    // The name as stored, its parts shown each in its own direction.
    auto* shownName = make<LineLabel>("name", box, {77, 179, 195, 23});
    shownName->setShowsName(true);
    name = caption(shownName, QString(), value);
    Meals = caption(make<QLabel>("Meals", box, {65, 210, 28, 24}), QString(), label);
    Ala = caption(make<QLabel>("Ala", box, {118, 238, 59, 26}), QString(), label);
    StaticText9 = caption(make<QLabel>("StaticText9", box, {18, 238, 92, 23}),
                          QStringLiteral("Ala Carte:"), label, Qt::AlignCenter);
    Milk = caption(make<QLabel>("Milk", box, {139, 211, 28, 23}), QString(), label);
    StaticText11 = caption(make<QLabel>("StaticText11", box, {101, 214, 30, 16}),
                           QStringLiteral("Milk"), label, Qt::AlignCenter);
    Dep = caption(make<QLabel>("Dep", box, {118, 265, 57, 24}), QString(), label);
    Warning = caption(make<LineLabel>("Warning", box, {26, 300, 233, 76}), QString(),
                      Design::font(kSystem, 12), Qt::AlignLeft | Qt::AlignTop);
    Warning->setWordWrap(true);
    for (QLabel* shown : {ID, name})
        setTextColor(shown, kBlue);
    for (QLabel* counter : {Meals, Ala, Milk, Dep})
        setTextColor(counter, kCounterRed);
    setTextColor(Warning, kRed);
    LPicture = make<ElasticCanvas>("LPicture", box, {188, 209, 75, 80});
    PictureButton1 = make<EHPictureButton>("PictureButton1", nullptr, {138, 464, 22, 20});
    NotePlayer1 = new NotePlayer(this);
    NotePlayer1->setObjectName(QStringLiteral("NotePlayer1"));
    m_controls << NotePlayer1;
    AlaCarte24 = make<AlaCarte1>("AlaCarte24", nullptr, {435, 525, 493, 168});
    AlaCarte24->setVisible(false);
    SegmentedControl1 = make<SegmentedControl>("SegmentedControl1", nullptr, {295, 663, 127, 24});
    for (const char* segment : {"8", "15", "24"})
        SegmentedControl1->addSegment(QString::fromLatin1(segment), 42);
    SegmentedControl1->sizeToFit();
    AlaCarte15 = make<AlaCarte2>("AlaCarte15", nullptr, {435, 525, 497, 168});
    AlaCarte15->setVisible(false);
    AlaCarte8 = make<AlaCarte>("AlaCarte8", nullptr, {437, 525, 497, 168});
    BtnShowTrackData = button(make<BevelButton>("BtnShowTrackData", nullptr, {14, 592, 145, 44}),
                              QStringLiteral("Show Track Data"), Design::font(kSystem, 14, true));

    // ---- Events --------------------------------------------------------------------------
    connect(BevelButton1, &QPushButton::clicked, this, &Lunch::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &Lunch::BevelButton2_Action);
    connect(MealBtn, &QPushButton::clicked, this, &Lunch::MealBtn_Action);
    connect(AlaBtn, &QPushButton::clicked, this, &Lunch::AlaBtn_Action);
    connect(Milkbtn, &QPushButton::clicked, this, &Lunch::Milkbtn_Action);
    connect(MealBtn2, &QPushButton::clicked, this, &Lunch::MealBtn2_Action);
    connect(AlaBtn2, &QPushButton::clicked, this, &Lunch::AlaBtn2_Action);
    connect(Milkbtn2, &QPushButton::clicked, this, &Lunch::Milkbtn2_Action);
    connect(KeepDefault, &QCheckBox::clicked, this, &Lunch::MealBtn_MouseExit);
    connect(Save, &QPushButton::clicked, this, &Lunch::Save_Action);
    connect(Save1, &QPushButton::clicked, this, &Lunch::Save1_Action);
    connect(Clear, &QPushButton::clicked, this, &Lunch::Clear_Action);
    connect(Clear1, &QPushButton::clicked, this, &Lunch::Clear1_Action);
    connect(ShowBalance, &QPushButton::clicked, this, &Lunch::ShowBalance_Action);
    connect(ShowBalance1, &QPushButton::clicked, this, &Lunch::ShowBalance1_Action);
    connect(MakeChange, &QPushButton::clicked, this, &Lunch::MakeChange_Action);
    connect(MakeChange1, &QPushButton::clicked, this, &Lunch::MakeChange1_Action);
    for (BevelButton* addMeal : {AddMeal, AddMeal1})
        connect(addMeal, &QPushButton::clicked, this, &Lunch::AddMeal_Action);
    for (BevelButton* addMilk : {AddMilk, AddMilk1})
        connect(addMilk, &QPushButton::clicked, this, &Lunch::AddMilk_Action);
    connect(BtnShowTrackData, &QPushButton::clicked, this, &Lunch::BtnShowTrackData_Action);
    connect(SegmentedControl1, &SegmentedControl::Action, this, &Lunch::SegmentedControl1_Action);
    connect(ShowClass, &QComboBox::currentIndexChanged, this, &Lunch::ShowClass_Change);
    EnterID->KeyDown = [this](const QString& key) { return EnterID_KeyDown(key); };
    FindName->KeyDown = [this](const QString& key) { return FindName_KeyDown(key); };
    Rectangle3->KeyDown = [this](const QString& key) { return Rectangle3_KeyDown(key); };
    BufferList->SortColumn = [this](int column) { return BufferList_SortColumn(column); };
    for (BevelButton* mode : {MealBtn, AlaBtn, Milkbtn, MealBtn2, AlaBtn2, Milkbtn2})
        mode->installEventFilter(this);
    for (QTreeView* list : {static_cast<QTreeView*>(AlaList), static_cast<QTreeView*>(BufferList),
                            static_cast<QTreeView*>(StudentList)}) {
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    // The caption beside the entry field is emptied with the display after each entry: the
    // field keeps its name for a screen reader, and says how the keyboard leaves it.
    WindowAccess::name({{EnterID, "Entry"},
                        {AlaList, "Ala carte items"},
                        {EFNotes, "Notes"},
                        {BufferList, "Saved entries"},
                        {StudentList, "Students"},
                        {FindName, "Search by last name"},
                        {ShowClass, "Class"}});
    // The Down arrow takes the keyboard from the name search into the students it lists.
    FieldEvents::downIntoList(FindName, StudentList);
    // Any control the keyboard may rest on hands a card read there to the entry field.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QAbstractItemView*>(control) ||
            qobject_cast<QComboBox*>(control) || qobject_cast<QTextEdit*>(control))
            control->installEventFilter(this);
    }
}

void Lunch::openControls()
{
    // Each control's Open handler, in creation order, before the window's own opening.
    Rectangle1_Open(Rectangle1);
    EnterID_Open();
    Rectangle1_Open(Save);
    MakeChange_Open(MakeChange);
    Rectangle3_Open();
    MakeChange_Open(MakeChange1);
    MakeChange_Open(ShowBalance1);
    MakeChange_Open(Clear1);
    Save1_Open(Save1);
    BufferList_Open();
    Rectangle1_Open(AddMilk);
    Rectangle1_Open(AddMeal);
    Save1_Open(AddMeal1);
    MakeChange_Open(AddMilk1);
    // The item panels record their buttons before the window first sizes them.
    for (AlaCartePanel* panel :
         std::initializer_list<AlaCartePanel*>{AlaCarte24, AlaCarte15, AlaCarte8})
        panel->Event_Open();
    MakeChange_Open(BtnShowTrackData);
    // The set of the other layout stays below the window, out of the keyboard's and a screen
    // reader's way, until a window made taller shows it.
    WindowAccess::showOnlyInView(
        this, {Rectangle3, Save1, AddMeal1, MakeChange1, AddMilk1, ShowBalance1, Clear1});
    // The small set is the one in use: where a normal button moved beside it, it lies on top.
    if (App().smallWindow) {
        for (QWidget* twin : {static_cast<QWidget*>(Clear1), static_cast<QWidget*>(ShowBalance1),
                              static_cast<QWidget*>(MakeChange1)})
            twin->raise();
    }
}

bool Lunch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched != EnterID && watched != FindName) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return on a list does what a double-click does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == AlaList)
                AlaList_DoubleClick();
            else if (watched == BufferList)
                BufferList_DoubleClick();
            else if (watched == StudentList)
                StudentList_DoubleClick();
            else
                return ElasticWindow::eventFilter(watched, event);
            return true;
        }
        // A card read while the keyboard rests on another control is read into the entry
        // field all the same: no scan is lost to a button or a list.
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isLetterOrNumber() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            EnterID->setFocus(Qt::OtherFocusReason);
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), text);
            QApplication::sendEvent(EnterID, &typed);
            return true;
        }
    }
    if (event->type() == QEvent::Leave) {
        for (BevelButton* mode : {MealBtn, AlaBtn, Milkbtn, MealBtn2, AlaBtn2, Milkbtn2}) {
            if (watched == mode)
                MealBtn_MouseExit();
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click anywhere in a list, on a row or not, is the list's double-click.
        if (watched == AlaList->viewport())
            AlaList_DoubleClick();
        else if (watched == BufferList->viewport())
            BufferList_DoubleClick();
        else if (watched == StudentList->viewport())
            StudentList_DoubleClick();
    } else if (event->type() == QEvent::Resize) {
        // Column widths are shares of the width the rows have.
        if (watched == AlaList->viewport())
            applyWidths(AlaList, kAlaListWidths);
        else if (watched == BufferList->viewport())
            applyWidths(BufferList, kBufferListWidths);
        else if (watched == StudentList->viewport())
            applyWidths(StudentList, {100});
    }
    return ElasticWindow::eventFilter(watched, event);
}

// ---- Opening ------------------------------------------------------------------------------------

void Lunch::Resized()
{
    UpdateState();
}

void Lunch::Open()
{
    class App& app = App();
    KVB& store = *app.RDB;
    Code::CenterStage(this);
    if (app.NoLunchDefault) {
        MealBtn->setChecked(false);
        MealBtn2->setChecked(false);
        AlaBtn->setChecked(true);
        AlaBtn2->setChecked(true);
    }
    UpdateState();
    app.menuOff();
    store.PerfsMassLoad();
    store.PrefsRead();
    store.PrefsReadRates();
    store.CountMealType();

    const QDateTime now = Dates::now();
    TransNumber = 0;
    const QChar cr(13);
    // The kind is read here, once: the register keeps it whatever App.trans says later.
    const QString kind = app.trans.toUpper();
    if (kind == QLatin1String("L")) {
        if (now.time().hour() < 10)
            Prompt::message(QStringLiteral("WARNING!!!") + cr + cr +
                            QStringLiteral("You are attempting to run lunch at a time that is "
                                           "normally designated as the breakfast hour. This is "
                                           "just a warning in case you selected the wrong meal to "
                                           "run at this time!!"));
        MealPic->setBackdrop(Lunchh());
        Trans = QStringLiteral("L");
        NotePlayer1->Instrument = 30;
        NotePlayer1->PlayNote(60, 60);
        NotePlayer1->PlayNote(60, 0);
    } else if (kind == QLatin1String("B")) {
        if (now.time().hour() > 9)
            Prompt::message(QStringLiteral("WARNING!!!") + cr + cr +
                            QStringLiteral("You are attempting to run breakfast at a time that is "
                                           "normally designated as a time for lunch. This is just "
                                           "a warning in case you selected the wrong meal to run "
                                           "at this time!!"));
        Trans = QStringLiteral("B");
        MealPic->setBackdrop(Breakfast());
    } else if (kind == QLatin1String("S")) {
        Trans = QStringLiteral("S");
        MealPic->setBackdrop(Snack());
    } else {
        MealPic->setBackdrop(QPixmap());
    }
    if (!Trans.isEmpty())
        setProperty("openedFor", Trans);

    SortableList students(*StudentList);
    store.DisplayLRM(everyStudent(), students);
    transaction = 1;
    SortableList pending(*BufferList);
    store.GetLunchData(Trans, pending);
    TotalEntries->setText(QString::number(BufferList->ListCount()));
    EnterID->setFocus();
    IDValue = 0;
    PopulateTeacher();
    {
        // "Show All" lists what the picker has just been filled with: no second reading.
        const QSignalBlocker quiet(ShowClass);
        ShowClass->setCurrentIndex(0);
    }

    for (AlaCartePanel* panel :
         std::initializer_list<AlaCartePanel*>{AlaCarte8, AlaCarte15, AlaCarte24}) {
        for (BevelButton* item : panel->Items()) {
            const int index = item->objectName().back().unicode() - 'A';
            item->setText(app.AlaItem[size_t(index)]);
            // An item without a name is told by its letter.
            item->setAccessibleName(app.AlaItem[size_t(index)].isEmpty()
                                        ? QStringLiteral("Item ") + QChar(char16_t(u'A' + index))
                                        : QString());
        }
    }
    if (app.smallWindow)
        resize(width(), height() - 140);
    MealPic->repaint();
    CreateStuffBackup();
    Code::CenterStage(this);
}

// ---- Closing ------------------------------------------------------------------------------------

bool Lunch::Event_Close()
{
    class App& app = App();
    const Busy busy(*this);
    KVB::DiskFullSaidByWindow fullDisk(*app.RDB);
    if (!Flush()) {
        const std::optional<QString> report = fullDisk.take();
        Prompt::message(
            (report ? diskFullText(*report, QString()) + GeneralUtils::CR() + GeneralUtils::CR()
                    : QString()) +
                QStringLiteral("The entry on screen could not be saved, so the "
                               "register stays open. Save it again, or clear it, "
                               "before you close the register."),
            Prompt::Icon::Caution);
        return false;
    }
    // An opening that stored no entry leaves no file behind; one that stored any keeps it.
    if (!f.isEmpty())
        BackupFile::removeIfNoEntry(f);
    const QFileInfo externals(QDir(app.ExternalsLocation).absolutePath());
    if (!app.ExternalsLocation.isEmpty() && externals.isDir())
        BackupMeal();
    else
        Prompt::message(QStringLiteral("Unable to save backup for meal entries."));
    if (app.quitRequested())
        return true;
    app.WhichWindow = 0;
    app.RDB->CountMealType();
    app.ShowSchool();
    // No kind is current any more, unless an opener has already set the next one.
    if (app.trans.compare(Trans, Qt::CaseInsensitive) == 0)
        app.trans.clear();
    app.MenuOn();
    return true;
}

void Lunch::closeEvent(QCloseEvent* event)
{
    if (!Event_Close()) {
        event->ignore();
        return;
    }
    event->accept();
    // No longer the register: nothing finds it while it waits to be deleted.
    Windows::remove(this);
    refuseKeptScans();
}

// ---- Mode buttons -------------------------------------------------------------------------------

Lunch::ModeButtons Lunch::modeButtons() const
{
    if (App().smallWindow)
        return {MealBtn2, Milkbtn2, AlaBtn2};
    return {MealBtn, Milkbtn, AlaBtn};
}

void Lunch::pressMode(const ModeButtons& group, BevelButton* pressed)
{
    for (BevelButton* mode : {group.meal, group.milk, group.ala})
        mode->setChecked(mode == pressed);
}

void Lunch::modeButton_Action(const ModeButtons& group, BevelButton* pressed, qint64 mode)
{
    // A click on the pressed button toggles it up; it is set pressed again.
    pressed->setChecked(true);
    transaction = mode;
    for (BevelButton* other : {group.meal, group.milk, group.ala}) {
        if (other != pressed)
            other->setChecked(false);
    }
    EnterID->setFocus();
    if (group.meal == MealBtn)
        UpdateState();
}

void Lunch::MealBtn_Action()
{
    modeButton_Action({MealBtn, Milkbtn, AlaBtn}, MealBtn, 1);
}

void Lunch::Milkbtn_Action()
{
    modeButton_Action({MealBtn, Milkbtn, AlaBtn}, Milkbtn, 2);
}

void Lunch::AlaBtn_Action()
{
    modeButton_Action({MealBtn, Milkbtn, AlaBtn}, AlaBtn, 3);
}

void Lunch::MealBtn2_Action()
{
    modeButton_Action({MealBtn2, Milkbtn2, AlaBtn2}, MealBtn2, 1);
}

void Lunch::Milkbtn2_Action()
{
    modeButton_Action({MealBtn2, Milkbtn2, AlaBtn2}, Milkbtn2, 2);
}

void Lunch::AlaBtn2_Action()
{
    modeButton_Action({MealBtn2, Milkbtn2, AlaBtn2}, AlaBtn2, 3);
}

void Lunch::MealBtn_MouseExit()
{
    EnterID->setFocus();
}

void Lunch::UpdateState()
{
    for (BevelButton* mode : {MealBtn, Milkbtn, AlaBtn}) {
        QFont font = mode->font();
        font.setBold(mode->isChecked());
        font.setPointSize(Design::points(mode->isChecked() ? 16 : 12));
        // Set again only when it changes: each setting lays the button out anew, and the
        // register does this after every scan.
        if (!mode->testAttribute(Qt::WA_SetFont) || font != mode->font())
            mode->setFont(font);
    }
}

// ---- Keys ---------------------------------------------------------------------------------------

bool Lunch::EnterID_KeyDown(const QString& key)
{
    if (key != GeneralUtils::CR() && key != GeneralUtils::TAB() && key != GeneralUtils::Entr())
        return false;
    // A scan by hand: what was named of the kept scans has been read.
    m_keptNotTaken.clear();
    takeUnlessRepeat(Keyboard::CtrlDown(), Dates::now());
    return false;
}

void Lunch::takeUnlessRepeat(bool ctrl, const QDateTime& takenAt)
{
    // The account on screen entered again counts again only with the Control key held.
    // Without it the entry is dropped: a card read twice must not stay in the field, where
    // the next student's scan would be typed onto it.
    if (!isAccountOnScreen(EnterID->text()) || ctrl)
        ProcessIDField(takenAt);
    else
        ClearEnter();
}

bool Lunch::isAccountOnScreen(const QString& entry) const
{
    return Money::readNumber(Meals->text()) > 0 &&
           entry.compare(ID->text(), Qt::CaseInsensitive) == 0;
}

void Lunch::EnterID_Open()
{
    EnterID->setFocus();
}

bool Lunch::Rectangle3_KeyDown(const QString&)
{
    if (App().smallWindow)
        Rectangle3->move(Rectangle3->x() - 940, Rectangle3->y());
    return false;
}

// ---- Small layout -------------------------------------------------------------------------------

void Lunch::Rectangle1_Open(QWidget* control)
{
    if (App().smallWindow)
        control->setVisible(false);
}

void Lunch::MakeChange_Open(QWidget* control)
{
    if (App().smallWindow)
        control->move(control->x(), 534);
}

void Lunch::Save1_Open(QWidget* control)
{
    if (App().smallWindow)
        control->move(control->x(), 497);
}

void Lunch::Rectangle3_Open()
{
    if (App().smallWindow)
        Rectangle3->move(Rectangle3->x(), 489);
}

// ---- Command buttons ----------------------------------------------------------------------------

void Lunch::Save_Action()
{
    flushOrSay();
    EnterID->setFocus();
    if (App().smallWindow)
        Save->setVisible(false);
}

void Lunch::Save1_Action()
{
    flushOrSay();
    EnterID->setFocus();
}

void Lunch::Clear_Action()
{
    ClearTaken();
    EnterID->setFocus();
    if (App().smallWindow)
        Clear->setVisible(false);
}

void Lunch::Clear1_Action()
{
    ClearTaken();
    EnterID->setFocus();
}

void Lunch::ShowBalance_Action()
{
    ShowBal(CheckBalance());
    EnterID->setFocus();
    if (App().smallWindow)
        ShowBalance->setVisible(false);
}

void Lunch::ShowBalance1_Action()
{
    ShowBal(CheckBalance());
    EnterID->setFocus();
}

void Lunch::MakeChange_Action()
{
    MakeChange1_Action();
    if (App().smallWindow)
        MakeChange->setVisible(false);
}

void Lunch::MakeChange1_Action()
{
    EnterID->setFocus();
    ShowChange();
    // Referring to the make-change window opens it, also after the beep of no account.
    WndMakeChange::shared()->Tendered->clear();
}

void Lunch::AddMeal_Action()
{
    EnterID->setText(QStringLiteral("AML"));
    ProcessIDField();
}

void Lunch::AddMilk_Action()
{
    EnterID->setText(QStringLiteral("AMK"));
    ProcessIDField();
}

void Lunch::BevelButton1_Action()
{
    flushOrSay();
    SortableList pending(*BufferList);
    App().RDB->GetLunchData(Trans, pending);
}

void Lunch::BevelButton2_Action()
{
    flushOrSay();
    TrackData::Show();
}

void Lunch::BtnShowTrackData_Action()
{
    TrackData::Show();
}

void Lunch::SegmentedControl1_Action(int index)
{
    if (index < 0 || index > 2)
        return;
    AlaCarte8->setVisible(index == 0);
    AlaCarte15->setVisible(index == 1);
    AlaCarte24->setVisible(index == 2);
}

// ---- Pending entry list -------------------------------------------------------------------------

void Lunch::BufferList_Open()
{
    const QStringList headings{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Type"),
                               QStringLiteral("Scan Time")};
    BufferList->setHeaderLabels(headings);
    BufferList->rows().setNameColumn(1);
    if (App().smallWindow)
        BufferList->resize(BufferList->width(), BufferList->height() - 140);
}

bool Lunch::BufferList_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(BufferList, column);
}

void Lunch::BufferList_DoubleClick()
{
    const qint64 row = BufferList->ListIndex();
    if (row < 0) {
        Prompt::beep();
        EnterID->setFocus();
        return;
    }
    const QString items = BufferList->Cell(row, 6);
    if (!Keyboard::ShiftDown()) {
        QZM::ShowAlaCarteItems(items);
    } else {
        const Prompt::Question question = QZM::DeleteEntryQuestion(
            BufferList->Cell(row, 0), BufferList->Cell(row, 1), BufferList->Cell(row, 2), items);
        if (Prompt::question(question) == Prompt::Choice::Default) {
            // The row leaves the list only when its pending entry left the table.
            if (App().RDB->DeleteMealItem(Trans, BufferList->Cell(row, 0), BufferList->Cell(row, 3),
                                          Money::clampedRead(BufferList->Cell(row, 5)),
                                          BufferList->Cell(row, 2))) {
                BufferList->RemoveRow(int(row));
                ShowBal(CheckBalance());
            } else {
                Prompt::message(QStringLiteral("This entry could not be deleted. It is still "
                                               "pending and stays in the list."),
                                Prompt::Icon::Caution);
            }
        }
    }
    TotalEntries->setText(QString::number(BufferList->ListCount()));
    EnterID->setFocus();
}

// ---- Student picker -----------------------------------------------------------------------------

void Lunch::readLists()
{
    // Opened before the station reached its server, the register listed nothing: its picker,
    // its teachers and its pending entries are read now (the settings were, at the join).
    PopulateTeacher();
    {
        const QSignalBlocker quiet(ShowClass);
        ShowClass->setCurrentIndex(0);
    }
    fillStudents();
    SortableList pending(*BufferList);
    App().RDB->GetLunchData(Trans, pending);
    TotalEntries->setText(QString::number(BufferList->ListCount()));
}

void Lunch::fillStudents()
{
    // In place of a name search still waiting for the typed text.
    PendingSearch::cancel(FindName);
    SortableList students(*StudentList);
    if (ShowClass->currentText() != QLatin1String("Show All"))
        App().RDB->DisplayLRM(kClassStudents, {KVB::LikePrefix(ShowClass->currentText())},
                              students);
    else
        App().RDB->DisplayLRM(everyStudent(), students);
}

void Lunch::StudentList_DoubleClick()
{
    const qint64 row = StudentList->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    EnterID->setText(SortableList(*StudentList).rowTag(int(row)).toString());
    takeUnlessRepeat(Keyboard::CtrlDown(), Dates::now());
    FindName->clear();
    fillStudents();
}

bool Lunch::FindName_KeyDown(const QString& key)
{
    if (key == GeneralUtils::TAB()) {
        FindName->clear();
        EnterID->setFocus();
        return true;
    }
    if (key == QString(QChar(8))) {
        FindName->clear();
        fillStudents();
        return true;
    }
    FindName->setText(FindName->text() + key);
    FindName->selectAll();
    NameIndex::Search search{FindName->text()};
    search.withoutLockRow = true;
    PendingSearch::schedule(FindName, [this, search] {
        SortableList students(*StudentList);
        App().RDB->DisplayLRM(search, students);
    });
    return true;
}

void Lunch::ShowClass_Change()
{
    fillStudents();
}

void Lunch::PopulateTeacher()
{
    const QSignalBlocker quiet(ShowClass);
    ShowClass->clear();
    ShowClass->addItem(QStringLiteral("Show All"));
    const QStringList& teachers = App().Teachers;
    for (qsizetype i = 1; i < teachers.size(); ++i)
        ShowClass->addItem(teachers.at(i));
    ShowClass->setCurrentIndex(-1);
}
