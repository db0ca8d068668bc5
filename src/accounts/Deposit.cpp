#include "accounts/Deposit.h"

#include "accounts/TypeAhead.h"
#include "app/App.h"
#include "app/Menu.h"
#include "common/CalendarDate.h"
#include "common/Dates.h"
#include "common/DesignFonts.h"
#include "common/FieldEvents.h"
#include "common/GeneralUtils.h"
#include "common/ListControl.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/ShownName.h"
#include "common/TextCut.h"
#include "common/TypedFigure.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "reports/DepositFiles.h"
#include "store/KVB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QTimer>

namespace {

KVB& store()
{
    return *App().RDB;
}

const QString kMilkAccount = QStringLiteral("-5");
const QString kMilkName = QStringLiteral("Milk ticket Deposit");

} // namespace

Deposit::Deposit(QWidget* parent) : ElasticWindow(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("Deposit"));
    // The window shows the program's menubar above its own controls, which alone follow the
    // window's size; File > Close closes it.
    for (QObject* child : children()) {
        if (child->isWidgetType())
            elastic().Controls.append(child);
    }
    m_menuBar = Menu::create(this);
    const int barHeight = m_menuBar->sizeHint().height();
    for (QObject* control : std::as_const(elastic().Controls)) {
        auto* widget = static_cast<QWidget*>(control);
        widget->move(widget->x(), widget->y() + barHeight);
    }
    resize(width(), height() + barHeight);
    m_menuBar->setGeometry(0, 0, width(), barHeight);
    Menu::SetEnableMenuItems(this,
                             [] { ::Menu()->item(QStringLiteral("FileClose"))->setEnabled(true); });
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 64);
    DesignFonts::apply(this);
    Windows::add(this);
    // The controls follow the window's size; their text sizes stay.
    elastic().m_bResizeFonts = false;

    ListDeposit->setColumnCount(7);
    ListDeposit->setSelectionMode(QAbstractItemView::SingleSelection);
    ListDeposit->header()->setSectionResizeMode(QHeaderView::Interactive);
    const int width = ListDeposit->width() - 20;
    const int shares[] = {22, 35, 20, 23};
    for (int column = 0; column < 4; ++column)
        ListDeposit->setColumnWidth(column, width * shares[column] / 100);
    // The entry's transaction code, number and reference ride along unseen.
    for (int column = 4; column < 7; ++column)
        ListDeposit->setColumnHidden(column, true);
    ListDeposit_Open();
    StudentList->setColumnCount(1);
    StudentList->setHeaderHidden(true);
    // Both lists show names: each part of one is shown set apart from the other.
    StudentList->rows().setNameColumn(0);
    ListDeposit->rows().setNameColumn(1);
    StudentList->setSelectionMode(QAbstractItemView::SingleSelection);
    Reference_Open();
    WindowAccess::name({{ListDeposit, "Deposits entered"},
                        {DNotes, "Notes"},
                        {FindName, "Search by last name"},
                        {StudentList, "Students"}});

    FieldEvents::setDefaultButton(this, Accept);
    // A click on Accept leaves the focus where it is: an ID changed and not yet looked up is
    // looked up and shown by the click, not stored.
    Accept->setFocusPolicy(Qt::TabFocus);
    FieldEvents::onKeyDown(IDNumber, [this](const QString& key) { return IDNumber_KeyDown(key); });
    FieldEvents::onLostFocus(IDNumber, [this] { IDNumber_LostFocus(); });
    connect(IDNumber, &QLineEdit::textEdited, this, [this] { m_settled = false; });
    for (QWidget* field : std::initializer_list<QWidget*>{DepositAmount, Reference}) {
        FieldEvents::onGotFocus(field, [this, field](Qt::FocusReason reason) {
            DepositAmount_GotFocus(field, reason);
        });
        FieldEvents::onLostFocus(field, [this] { DepositAmount_LostFocus(); });
    }
    FieldEvents::onDoubleClick(ListDeposit, [this](int row) { ListDeposit_DoubleClick(row); });
    FieldEvents::onDoubleClick(StudentList, [this](int row) { StudentList_DoubleClick(row); });
    FieldEvents::onKeyDown(FindName, [this](const QString& key) { return FindName_KeyDown(key); });
    FieldEvents::downIntoList(FindName, StudentList);
    ListDeposit->SortColumn = [this](int column) { return ListDeposit_SortColumn(column); };
    connect(Accept, &QPushButton::clicked, this, &Deposit::Accept_Action);
    connect(Milk, &QPushButton::clicked, this, &Deposit::Milk_Action);
    connect(BevelButton1, &QPushButton::clicked, this, &Deposit::BevelButton1_Action);
    connect(CalendarDate1, &CalendarDate::dayChanged, this, &Deposit::sayNewDay);
}

Deposit::~Deposit()
{
    // A field that still has the focus lets go of it while the window is whole, and its
    // handlers have nothing more to do.
    m_unread = true;
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void Deposit::sayNewDay(const QDate& day)
{
    m_dayNotice = QStringLiteral("A new day: deposits are now dated ") + Dates::longDate(day) +
                  QStringLiteral(".");
    if (ShowDeposit->text().isEmpty())
        showPreview(m_dayNotice);
}

// ---- Opening and closing ----------------------------------------------------------------------

void Deposit::Open()
{
    class App& app = App();
    Code::CenterStage(this);
    QZM::MoveToSaved(this, app.WndDepositL, app.WndDepositT);
    TransNumber = 0;
    Trans = QStringLiteral("D");
    bool read = false;
    {
        const KVB::LossSaidByWindow ownWords(store());
        SortableList list(*ListDeposit);
        read = store().DepLoadDep(list);
    }
    // The list is the station's queue and the window's totals are its sums: without the server
    // the window would show a queue that is not the table's, so it does not open.
    if (!read && store().connectionLost()) {
        m_unread = true;
        store().sayNotOpened(QStringLiteral("The deposit window"),
                             QStringLiteral("this station's pending deposits"),
                             QStringLiteral("DepLoadDep"));
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    IDNumber->setFocus();
    TotalSaved->setText(QString::number(ListDeposit->ListCount()));
    app.menuOff();
    resize(775, height());
    move(10, y());
    SortableList students(*StudentList);
    // In record order: the picker sorts them by name, those of one name in that order.
    store().DisplayLRM(
        QStringLiteral("Select rowid,First, Last, ID from students where ID <> -1 order by rowid"),
        {}, students);
    Code::CenterStage(this);
    SumDeposits();
}

void Deposit::Resized()
{
    m_menuBar->resize(width(), m_menuBar->height());
}

void Deposit::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void Deposit::Event_Close()
{
    class App& app = App();
    if (m_unread) {
        // Nothing was listed, shown or changed: there is no list to back up, nothing to count.
        app.trans.clear();
        app.WhichWindow = 0;
        return;
    }
    if (!app.ExternalsLocation.isEmpty() && QFileInfo(app.ExternalsLocation).isDir())
        BackupDeposit();
    app.WndDepositT = QString::number(y());
    app.WndDepositL = QString::number(x());
    app.trans.clear();
    store().CountMealType();
    app.WhichWindow = 0;
    app.ShowSchool();
    app.MenuOn();
}

void Deposit::BackupDeposit()
{
    // An empty list is no backup: it leaves no file, and the moment is taken all the same.
    if (ListDeposit->ListCount() == 0) {
        App().RestoreDate();
        return;
    }
    DepositFiles::backUp(QStringLiteral("LWBackup"), KVB::KindCode(QStringLiteral("D")),
                         *ListDeposit);
}

// ---- The pending list ---------------------------------------------------------------------------

void Deposit::ListDeposit_Open()
{
    ListDeposit->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"),
                                  QStringLiteral("Dep Amt"), QStringLiteral("Entry Time")});
}

bool Deposit::ListDeposit_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(ListDeposit, column);
}

void Deposit::ReadAll()
{
    SortableList list(*ListDeposit);
    store().DepLoadDep(list);
}

void Deposit::SumDeposits()
{
    Money::Cents sum = 0;
    for (int row = 0; row < ListDeposit->ListCount(); ++row)
        sum += Money::toCents(ListDeposit->Cell(row, 2));
    DepositTotal->setText(Money::groupedText(sum));
}

void Deposit::refreshCounts()
{
    TotalSaved->setText(QString::number(ListDeposit->ListCount()));
    SumDeposits();
}

void Deposit::BevelButton1_Action()
{
    ReadAll();
    refreshCounts();
}

void Deposit::ListDeposit_DoubleClick(int row)
{
    if (DepositFiles::doubleClickEntry(*ListDeposit, row, QStringLiteral("Deposit Reference:")) ==
        DepositFiles::EntryClick::Delete) {
        bool tagged = false;
        const qint64 rowid = SortableList(*ListDeposit).rowTag(row).toLongLong(&tagged);
        if (tagged && store().DeleteDepositItem(QStringLiteral("D"), rowid)) {
            ListDeposit->RemoveRow(row);
        } else {
            // Posted, or taken back at another station, since the list was filled.
            if (!store().RBData->error())
                Prompt::message(QStringLiteral("The entry was not deleted: it is no longer "
                                               "pending. The list now shows the pending "
                                               "deposits as they are."),
                                Prompt::Icon::Caution);
            ReadAll();
        }
    }
    if (row >= 0)
        refreshCounts();
    IDNumber->setFocus();
}

// ---- Entering a deposit
// ---------------------------------------------------------------------------

bool Deposit::isMilk() const
{
    return IDNumber->text().compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0;
}

void Deposit::showPreview(const QString& text)
{
    ShowDeposit->setText(Prompt::displayText(text));
}

QString Deposit::FillInfoNew()
{
    class App& app = App();
    KVB& rdb = store();
    TransNumber = 0;
    app.ID.clear();
    app.FamID.clear();
    DepType = app.DepositInFamily;
    m_account = {};
    m_settled = true;
    if (isMilk()) {
        m_account = {Account::Milk, kMilkAccount, QString()};
        return {};
    }
    const QString typed = IDNumber->text();
    const auto found = [](const QString& number) { return Money::readNumber(number) > 0; };
    bool family = false;
    bool ok = false;
    rdb.GetSingleRecord(typed);
    if (app.DepositInFamily && found(app.ID) && found(app.FamID)) {
        // The student's deposits go to the family.
        rdb.FamilyGet(app.FamID);
        family = ok = found(app.FamID);
    } else if (app.DepositInFamily) {
        app.FamID.clear();
        rdb.FamilyGet(typed);
        family = ok = found(app.FamID);
        if (!ok) {
            rdb.GetSingleRecord(typed);
            ok = found(app.ID);
        }
    } else {
        ok = found(app.ID);
    }
    if (app.quitRequested())
        return {};
    if (rdb.connectionLost()) {
        // The typed ID stays, and is looked up again at the next try.
        m_settled = false;
        m_account = {};
        const QString failure = QStringLiteral("The database server cannot be reached: ") + typed +
                                QStringLiteral(" was not looked up. Try again in a "
                                               "moment.");
        showPreview(failure);
        return failure;
    }
    if (!ok) {
        const bool familyFailed = family || (app.DepositInFamily && found(app.ID));
        IDNumber->clear();
        IDNumber->setFocus();
        const QString failure =
            (familyFailed ? QStringLiteral("Family ") : QStringLiteral("Student ")) + typed +
            QStringLiteral(" account doesn't exist. Try again.");
        showPreview(failure);
        return failure;
    }
    if (!family)
        DepType = false;
    return showAccount(family, true);
}

QString Deposit::showAccount(bool family, bool familyID)
{
    class App& app = App();
    QString balance;
    if (family) {
        if (familyID)
            IDNumber->setText(app.FamID);
        DepType = true;
        TransName = app.FamLast + QStringLiteral(", ") + app.FamFirst;
        DPicture->setBackdrop(QPixmap());
        DNotes->setPlainText(app.FamNote);
        balance = app.FamBalance;
        m_account = {Account::Family, QStringLiteral("F") + app.FamID, balance};
    } else {
        TransName = app.Last + QStringLiteral(", ") + app.First;
        DPicture->setBackdrop(app.pict.isNull() ? QPixmap()
                                                : QPixmap::fromImage(app.pict.scaled(
                                                      DPicture->size(), Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation)));
        DNotes->setPlainText(app.Notes);
        balance = app.Balance;
        m_account = {Account::Student, app.ID, balance};
    }
    const QString cr = GeneralUtils::CR();
    const QString balanceLine =
        cr + QStringLiteral("Current Balance = ") + Money::text(Money::toCents(balance)) + cr;
    // Each part of the name keeps its own direction on screen.
    showPreview(ShownName::isolated(TransName) + balanceLine);
    return TransName + balanceLine;
}

QString Deposit::FillInfo()
{
    class App& app = App();
    app.ID.clear();
    m_account = {};
    // The caller has chosen the kind of account; the ID field keeps what it holds.
    if (DepType) {
        store().FamilyGet(IDNumber->text());
        if (!app.FamID.isEmpty())
            return showAccount(true, false);
    } else {
        store().GetSingleRecord(IDNumber->text());
        if (!app.ID.isEmpty())
            return showAccount(false, false);
    }
    Prompt::beep();
    IDNumber->setFocus();
    IDNumber->clear();
    DPicture->setBackdrop(QPixmap());
    ShowDeposit->clear();
    DNotes->clear();
    return {};
}

bool Deposit::FillInfo2()
{
    const bool account = m_account.kind == Account::Student || m_account.kind == Account::Family;
    if (isMilk() || DepMsg.isEmpty() || !account)
        return false;
    const std::optional<Money::Cents> amount = TypedFigure::money(DepositAmount->text());
    if (!amount) {
        showPreview(DepMsg);
        return false;
    }
    showPreview(DepMsg + QStringLiteral("Future Balance = ") +
                Money::text(Money::toCents(m_account.balance) + *amount));
    return false;
}

void Deposit::lookUp()
{
    if (IDNumber->text().isEmpty() || m_settled)
        return;
    DepMsg = FillInfoNew();
}

bool Deposit::IDNumber_KeyDown(const QString& key)
{
    // Tab from an empty ID goes past the amount; one that ends a look-up that finds no
    // account comes back to the ID.
    m_tabPastAmount = key == GeneralUtils::TAB() && IDNumber->text().isEmpty();
    if (key == GeneralUtils::TAB())
        lookUp();
    return false;
}

void Deposit::IDNumber_LostFocus()
{
    if (m_unread)
        return;
    lookUp();
    Reference->setCurrentText(QString());
}

void Deposit::DepositAmount_GotFocus(QWidget* field, Qt::FocusReason reason)
{
    if (m_unread || !IDNumber->text().isEmpty())
        return;
    // No amount without an account: Tab from an empty ID passes the field by, so that the
    // keyboard still reaches the rest of the window; any other way in goes back to the ID.
    if (reason == Qt::TabFocusReason && m_tabPastAmount)
        FieldEvents::focusGoesOn(field, true);
    else
        IDNumber->setFocus();
}

void Deposit::DepositAmount_LostFocus()
{
    if (m_unread)
        return;
    if (!DepositAmount->text().isEmpty())
        FillInfo2();
}

void Deposit::Milk_Action()
{
    IDNumber->setText(QStringLiteral("Milk"));
    m_settled = false;
    ShowDeposit->clear();
    DepositAmount->setFocus();
}

void Deposit::Accept_Action()
{
    if (m_unsure && !settleBeforeAccept())
        return;
    if (IDNumber->text().isEmpty() || DepositAmount->text().isEmpty()) {
        if (!IDNumber->text().isEmpty()) {
            DepositAmount->setFocus();
        } else {
            Prompt::beep();
            ShowDeposit->clear();
        }
        return;
    }
    // An ID typed or changed since the last look-up is looked up and shown first: the deposit
    // goes only to an account the user has seen.
    if (isMilk()) {
        m_account = {Account::Milk, kMilkAccount, QString()};
        m_settled = true;
    } else if (!m_settled) {
        lookUp();
        DepositAmount_LostFocus();
        return;
    }
    if (m_account.kind == Account::None) {
        // No account to receive it: nothing is stored, and the entry starts again.
        IDNumber->clear();
        TransName.clear();
        Reference->setCurrentText(QString());
        refreshCounts();
        return;
    }
    const std::optional<Money::Cents> amount = TypedFigure::money(DepositAmount->text());
    if (!amount) {
        Prompt::message(TypedFigure::notMoney(DepositAmount->text(), QStringLiteral("deposit")),
                        Prompt::Icon::Caution);
        DepositAmount->setFocus();
        DepositAmount->selectAll();
        return;
    }
    const bool milk = m_account.kind == Account::Milk;
    if (milk)
        TransName = kMilkName;
    const QStringList row{m_account.id,
                          TransName,
                          Money::text(*amount),
                          QString(),
                          QString(),
                          QString(),
                          milk ? QString() : Reference->currentText()};
    if (!AppendDeposit(row, *amount))
        return;
    IDNumber->clear();
    DepositAmount->clear();
    ShowDeposit->clear();
    Reference->setCurrentText(QString());
    DNotes->clear();
    DPicture->setBackdrop(QPixmap());
    m_settled = false;
    IDNumber->setFocus();
    // What became of the deposit in doubt before this one, then the new day.
    const QString notices = QStringList{std::exchange(m_settledNotice, QString()),
                                        std::exchange(m_dayNotice, QString())}
                                .join(QLatin1Char(' '))
                                .trimmed();
    if (!notices.isEmpty())
        showPreview(notices);
}

void Deposit::clearFields()
{
    IDNumber->clear();
    DepositAmount->clear();
    ShowDeposit->clear();
    Reference->setCurrentText(QString());
    m_settled = false;
    IDNumber->setFocus();
}

Deposit::InFields Deposit::inFields(const Unsure& deposit) const
{
    const QString account = isMilk() ? kMilkAccount : m_settled ? m_account.id : QString();
    if (account.isEmpty() || account != deposit.row.at(0))
        return InFields::Other;
    const std::optional<Money::Cents> amount = TypedFigure::money(DepositAmount->text());
    if (amount == deposit.amount && Reference->currentText() == deposit.reference)
        return InFields::Same;
    return InFields::Changed;
}

QString Deposit::described(const Unsure& deposit)
{
    return QStringLiteral("The deposit of ") + Money::text(deposit.amount) +
           QStringLiteral(" for ") + deposit.name + QStringLiteral(" (") + deposit.row.at(0) +
           QLatin1Char(')');
}

bool Deposit::settleBeforeAccept()
{
    const Unsure deposit = *m_unsure;
    const InFields held = inFields(deposit);
    const QString what = described(deposit);
    const std::optional<bool> stored = settleUnsure();
    if (!stored) {
        // Nothing typed since is stored before the deposit in doubt: it stays in the fields.
        sayServerLost(
            what +
            QStringLiteral(" may or may not have been saved: the window saves it when the "
                           "server is back, once either way. Press Accept again then.") +
            (held == InFields::Same
                 ? QString()
                 : QStringLiteral(" What the fields hold now was not saved: it stays in them, "
                                  "and Accept saves it after that deposit.")));
        return false;
    }
    const std::optional<KVB::LeftQueue> gone = std::exchange(m_gone, std::nullopt);
    const bool deleted = gone == KVB::LeftQueue::Deleted;
    const QString saved =
        what + (gone ? leftText(*gone)
                     : QStringLiteral(" is saved, once: it is in the list of pending deposits."));
    if (deleted) {
        // Never credited: said in a box, since the money is still owed to the account.
        Prompt::message(saved, Prompt::Icon::Caution);
        if (held != InFields::Other) {
            // The fields still hold it (or its change), to be accepted again as a new deposit
            // or cleared.
            DepositAmount->setFocus();
            return false;
        }
    }
    switch (held) {
    case InFields::Same:
        clearFields();
        showPreview(saved);
        return false;
    case InFields::Changed:
        // The deposit accepted first is the one saved; the change is not made to it unseen.
        Prompt::message(
            saved + QStringLiteral(" It was saved as it was first accepted, before it was "
                                   "changed in the fields. The change was not saved: it stays "
                                   "in the fields. To correct the deposit, take the saved one "
                                   "back from the list (Shift and double-click it) if it is "
                                   "still there, then press Accept for the one in the fields."),
            Prompt::Icon::Caution);
        DepositAmount->setFocus();
        return false;
    case InFields::Other:
        if (IDNumber->text().isEmpty() && DepositAmount->text().isEmpty()) {
            // The fields were emptied meanwhile: nothing more to accept.
            if (!deleted)
                showPreview(saved);
            return false;
        }
        // Another account's deposit was typed in meanwhile: it is accepted now, after it.
        if (!deleted)
            m_settledNotice = saved;
        return true;
    }
    return false;
}

bool Deposit::AppendDeposit(QStringList row, Money::Cents amount)
{
    // Dated today, also in a window left open past midnight, unless the date was set.
    const Unsure deposit{row,
                         amount,
                         TextCut::left(TransName, 29),
                         CalendarDate1->entryTime(Dates::now()),
                         ++TransNumber,
                         Reference->currentText(),
                         KVB::NewEntryKey()};
    KVB& rdb = store();
    KVB::LossSaidByWindow ownWords(rdb);
    if (write(deposit))
        return true;
    if (rdb.RBData->lost() == DbConnection::Lost::Unknown) {
        m_unsure = deposit;
        // Written again at once if the server answers again; its key keeps it from being
        // stored twice.
        if (settleUnsure().has_value()) {
            sayLeftMeanwhile(deposit);
            return true;
        }
        sayServerLost(QStringLiteral("The connection was lost while the deposit was being "
                                     "saved, so it may or may not have been saved. It stays in "
                                     "the fields: the window saves it when the server is back, "
                                     "once either way. Press Accept again then."));
        return false;
    }
    --TransNumber;
    if (rdb.connectionLost())
        sayServerLost(QStringLiteral("The deposit was not saved. It stays in the fields: press "
                                     "Accept again ") +
                      (rdb.RBData->lost() == DbConnection::Lost::Busy
                           ? QStringLiteral("in a moment.")
                           : QStringLiteral("when the server is back.")));
    return false;
}

bool Deposit::write(const Unsure& deposit)
{
    qint64 rowid = 0;
    if (!store().AddMealRecord(Trans, Money::text(deposit.amount), deposit.row.at(0), deposit.name,
                               0, deposit.date, deposit.number, deposit.reference, &rowid,
                               deposit.key))
        return false;
    // Written again after its answer was lost, and no longer pending: posted by a deposit
    // report meanwhile (stored, once), or deleted by the office before any report posted it.
    if (rowid == 0) {
        m_gone = store().HowEntryLeft(deposit.key);
        // The office posted or cleared the pending deposits meanwhile: the list shows what is
        // pending now, not what this window saved before.
        ReadAll();
        refreshCounts();
        return true;
    }
    QStringList row = deposit.row;
    row[3] = deposit.date;
    ListDeposit->InsertRow(0, row, rowid);
    refreshCounts();
    return true;
}

std::optional<bool> Deposit::settleUnsure()
{
    if (!m_unsure)
        return false;
    KVB::LossSaidByWindow ownWords(store());
    if (!write(*m_unsure))
        return std::nullopt;
    m_unsure.reset();
    return true;
}

QString Deposit::leftText(KVB::LeftQueue left)
{
    switch (left) {
    case KVB::LeftQueue::Posted:
        return QStringLiteral(" was saved, once. A deposit report has posted it since, so it is "
                              "not in the list of pending deposits.");
    case KVB::LeftQueue::Deleted:
        return QStringLiteral(" was saved, but the office has deleted it from the pending "
                              "deposits since (Clear Deposit, or the row taken back) before any "
                              "deposit report posted it: it was not credited to the account. "
                              "Accept it again if the money is still owed.");
    case KVB::LeftQueue::Unknown:
        break;
    }
    return QStringLiteral(" was saved, once, and has left the pending deposits since: posted by "
                          "a deposit report, or deleted by the office. The account's history "
                          "shows which.");
}

void Deposit::sayLeftMeanwhile(const Unsure& deposit)
{
    const std::optional<KVB::LeftQueue> gone = std::exchange(m_gone, std::nullopt);
    if (!gone)
        return;
    if (*gone == KVB::LeftQueue::Deleted)
        Prompt::message(described(deposit) + leftText(*gone), Prompt::Icon::Caution);
    else
        showPreview(described(deposit) + leftText(*gone));
}

void Deposit::sayServerLost(const QString& what)
{
    const bool busy = store().RBData->lost() == DbConnection::Lost::Busy;
    // On a data file of its own, only another program holding the file's lock holds it up.
    Prompt::message((busy && !App().postgres
                         ? QStringLiteral("Another office or program is writing the "
                                          "data file, for longer than this window "
                                          "waits. ")
                     : busy ? QStringLiteral("The database server is busy: another "
                                             "station is writing, for longer than "
                                             "this window waits. ")
                            : QStringLiteral("The database server cannot be reached. ")) +
                        what,
                    Prompt::Icon::Caution);
}

// ---- Student finder -----------------------------------------------------------------------------

bool Deposit::FindName_KeyDown(const QString& key)
{
    return TypeAhead::KeyDown(
        FindName, key,
        [this](const QString& text) {
            SortableList students(*StudentList);
            store().DisplayLRM(NameIndex::Search{text}, students);
        },
        [this] { IDNumber->setFocus(); });
}

void Deposit::StudentList_DoubleClick(int row)
{
    if (row < 0) {
        Prompt::beep();
        return;
    }
    StudentList->setListIndex(row);
    IDNumber->setText(SortableList(*StudentList).rowTag(row).toString());
    if (IDNumber->text().isEmpty())
        return;
    m_settled = false;
    DepMsg = FillInfoNew();
    DepositAmount->setFocus();
}
