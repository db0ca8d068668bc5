/*
 * Lists accounts chosen by menu, turns a double-clicked row or a typed ID into one line of text,
 * and writes that text into the photo window, whose send step cuts the ID back out of it. The
 * constructor builds and wires the controls, then ends with Event_Open, which narrows the window
 * and loads the first listing. The second list is a queue of file names that the photo window
 * fills and consumes through its pointer to this window. Focus returns to the photo canvas after a
 * typed ID or when the mouse leaves a list, and closing is refused until release() has run.
 */
#include "accounts/SASLink.h"

#include "accounts/SizeAndSend.h"
#include "app/App.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {
// ID > 0 keeps the lock row, whose ID is -1, out of the listing; the query for accounts without a
// photo carries the same test.
const SqlQuery kAllAccounts(QStringLiteral("ID > 0"));
// Accounts that have no stored photo yet.
const SqlQuery kWithoutPhoto(QStringLiteral(
    "ID > 0 AND NOT EXISTS (SELECT 1 FROM Pictures WHERE Pictures.PictureID = Students.ID)"));

void listLook(SortableListbox* list)
{
    QFont small = list->font();
    small.setPointSize(10);
    list->setFont(small);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
} // namespace

SASLink::SASLink(SizeAndSend* photoWindow)
    : QWidget(photoWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                               Qt::CustomizeWindowHint),
      m_photoWindow(photoWindow)
{
    setObjectName(QStringLiteral("SASLink"));
    setWindowTitle(QStringLiteral("Photo Account Link"));
    resize(500, 690);
    setMinimumSize(64, 64);

    Accounts = new SortableListbox(this);
    Accounts->setGeometry(0, 48, 257, 607);
    Show = new QToolButton(this);
    Show->setText(QStringLiteral("Show"));
    Show->setGeometry(8, 14, 99, 22);
    ShowByClass = new QToolButton(this);
    ShowByClass->setText(QStringLiteral("Show Class"));
    ShowByClass->setGeometry(111, 14, 139, 22);
    // InstantPopup opens the menu on the press, since these buttons have no action of their own,
    // and NoFocus keeps a press from moving the keyboard focus to them.
    for (QToolButton* button : {Show, ShowByClass}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMenu(new QMenu(button));
    }
    TextField1 = new QLineEdit(this);
    TextField1->setGeometry(164, 661, 80, 22);
    StaticText1 = new QLabel(QStringLiteral("Student ID Link"), this);
    StaticText1->setGeometry(58, 662, 100, 20);
    Photos = new SortableListbox(this);
    Photos->setGeometry(262, 48, 238, 607);
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(8, 663, 19, 19);
    WindowAccess::name({{Accounts, "Accounts"}, {Photos, "Photos"}});
    // The window opens narrower than the photo list, which shows once the window is widened.
    WindowAccess::showOnlyInView(this, {Photos});

    // Accounts_Open, Show_Open, ShowByClass_Open, Photos_Open
    Accounts->setColumnCount(3);
    // Accounts_DoubleClick reads these columns by number, so a change of order here must be
    // followed there.
    Accounts->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    ColumnWidths(Accounts->header(), Accounts->width(), QStringLiteral("25%,35%"));
    listLook(Accounts);
    // Show_Action receives the position in this menu, so Show All must stay entry 0 and Show Empty
    // Photo entry 1.
    Show->menu()->addAction(QStringLiteral("Show All"));
    Show->menu()->addAction(QStringLiteral("Show Empty Photo"));
    if (App().RDB)
        App().RDB->TeacherGenerateSASLink(ShowByClass->menu());
    Photos->setColumnCount(1);
    Photos->setHeaderLabels({QStringLiteral("Photos")});
    listLook(Photos);

    connect(Show->menu(), &QMenu::triggered, this,
            [this](QAction* chosen) { Show_Action(int(Show->menu()->actions().indexOf(chosen))); });
    connect(ShowByClass->menu(), &QMenu::triggered, this,
            [this](QAction* chosen) { ShowByClass_Action(chosen->text()); });
    connect(Accounts, &SortableListbox::RowDoubleClicked, this, &SASLink::Accounts_DoubleClick);
    connect(Photos, &SortableListbox::RowDoubleClicked, this, &SASLink::Photos_DoubleClick);
    TextField1->installEventFilter(this);
    Accounts->installEventFilter(this);
    Photos->installEventFilter(this);
    Event_Open();
}

void SASLink::Event_Open()
{
    // At 257 wide the account list stands alone: Photos starts at x = 262 and comes into view when
    // GetFolder_Action widens the window to 500, which is 262 + 238.
    resize(257, height());
    Code::CenterStage(this);
    if (App().RDB)
        App().RDB->DisplaySASLinkData(kAllAccounts, Accounts);
}

QString SASLink::linkText(const QString& id, const QString& first, const QString& last)
{
    // SizeAndSend::Send_Action takes the text before the first "--" as the account's ID, so the
    // separator must stay the same in both places.
    return id + QStringLiteral("--") + first + QLatin1Char(' ') + last;
}

void SASLink::clearSelections()
{
    Accounts->setListIndex(-1);
    Photos->setListIndex(-1);
}

void SASLink::link(const QString& text)
{
    // A stored photo empties this label and hides Send, so making a new link is what readies the
    // photo window for the next one.
    m_photoWindow->AccountLink->setText(text);
    m_photoWindow->Send->setVisible(true);
}

void SASLink::Show_Action(int entry)
{
    if (!App().RDB)
        return;
    if (entry == 0)
        App().RDB->DisplaySASLinkData(kAllAccounts, Accounts);
    else if (entry == 1)
        App().RDB->DisplaySASLinkData(kWithoutPhoto, Accounts);
}

// The name is passed as a parameter, so an apostrophe in it cannot end the SQL text early;
// coalesce lets an empty name match accounts whose Teacher is null.
void SASLink::ShowByClass_Action(const QString& teacher)
{
    // The lock row (ID -1) belongs to no class a photo could be meant for.
    if (App().RDB)
        App().RDB->DisplaySASLinkData(
            SqlQuery(QStringLiteral("coalesce(Teacher, '') = ? AND ID > 0"), {teacher}), Accounts);
}

void SASLink::Accounts_DoubleClick()
{
    const qint64 row = Accounts->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    // The list shows the last name in column 1 and the first name in column 2, while linkText
    // wants the first name first.
    link(linkText(Accounts->Cell(row, 0), Accounts->Cell(row, 2), Accounts->Cell(row, 1)));
    clearSelections();
}

bool SASLink::TextField1_KeyDown(const QString& key)
{
    if (key != QLatin1String("\r") && key != QLatin1String("\t"))
        return false;
    // App names both a class and the function that returns the shared object, so the type needs
    // the word class in front.
    class App& app = App();
    // A non-empty ID after the look-up is the sign that the account was found, so one left from an
    // earlier pick must be wiped first.
    app.ID.clear();
    if (app.RDB)
        app.RDB->GetSingleRecord(TextField1->text());
    if (!app.ID.isEmpty()) {
        link(linkText(app.ID, app.First, app.Last));
    } else {
        Prompt::beep();
        Prompt::beep();
    }
    m_photoWindow->focusCanvas();
    return false;
}

void SASLink::Photos_DoubleClick()
{
    const qint64 row = Photos->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    // Takes the name out of the queue, so folder mode skips that photo; the file itself is not
    // touched.
    Photos->RemoveRow(int(row));
    clearSelections();
}

void SASLink::Accounts_MouseExit()
{
    clearSelections();
    m_photoWindow->focusCanvas();
}

bool SASLink::eventFilter(QObject* watched, QEvent* event)
{
    // The key is acted on here and still passed on below, so Tab also keeps its usual effect;
    // Return and the keypad's Enter count as the same key.
    if (watched == TextField1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            TextField1_KeyDown(QStringLiteral("\r"));
        else if (key->key() == Qt::Key_Tab)
            TextField1_KeyDown(QStringLiteral("\t"));
    } else if ((watched == Accounts || watched == Photos) && event->type() == QEvent::Leave) {
        Accounts_MouseExit();
    }
    return QWidget::eventFilter(watched, event);
}

void SASLink::release()
{
    // close() calls closeEvent before it returns, so the flag has to be set first or the close
    // would be refused.
    m_released = true;
    close();
}

void SASLink::closeEvent(QCloseEvent* event)
{
    if (m_released)
        event->accept();
    else
        event->ignore();
}
