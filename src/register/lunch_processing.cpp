// The register's processing of an entry: the dispatcher and its command words, counting
// meals and milks with their blocks, à la carte items, warnings and the projected balance,
// the commit of the entry on screen, and the two backup files.

#include "register/Lunch.h"

#include "app/App.h"
#include "common/BackupFile.h"
#include "common/CalendarDate.h"
#include "common/Dates.h"
#include "common/DiskRoom.h"
#include "common/ElasticCanvas.h"
#include "common/ListControl.h"
#include "common/Paths.h"
#include "common/Prompt.h"
#include "common/RegisterControls.h"
#include "common/SortableListbox.h"
#include "common/TextControls.h"
#include "common/TextCut.h"
#include "common/WaitNotice.h"
#include "register/ScanKeeper.h"
#include "register/WndMakeChange.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// The warning line ends its lines with carriage returns; its label shows a new line at each.
const QChar kLineBreak(13);
const QString kNotFound = QStringLiteral("ID number does not exist. Try again!!!");

qint64 count(const QLabel* label)
{
    return Money::clampedRead(label->text());
}

void beep(int times)
{
    for (int i = 0; i < times; ++i)
        Prompt::beep();
}

using AppObject = class App;

// What the register's look-up loads of an account.
QString AppObject::*const kAccountTexts[] = {
    &AppObject::ID,      &AppObject::First,
    &AppObject::Last,    &AppObject::Status,
    &AppObject::Balance, &AppObject::Blocked,
    &AppObject::Notes,   &AppObject::FamID,
    &AppObject::Extra,   &AppObject::Breakfasts,
    &AppObject::Lunches, &AppObject::Milks,
    &AppObject::Snacks,  &AppObject::Ala_Carte,
    &AppObject::Track,   &AppObject::Last_Transaction_Date,
};

// Whether the balance of the account in App is its family's.
bool inFamily()
{
    const class App& app = App();
    return app.FamilyBalance && Money::readNumber(app.FamID) > 0;
}

} // namespace

// ---- Entry -------------------------------------------------------------------------------------

void Lunch::ProcessIDField()
{
    ProcessIDField(Dates::now());
}

void Lunch::ProcessIDField(const QDateTime& takenAt)
{
    const Busy busy(*this);
    m_takenAt = takenAt;
    // A register left open past midnight dates what is scanned now with the new day.
    CalendarDate1->followClock();
    if (EnterID->text().isEmpty()) {
        Prompt::beep();
        EnterID->setFocus();
        return;
    }
    // Nothing is done with an entry whose commit is still in doubt: first it is written
    // again.
    if (!settledOrSaid(EnterID->text())) {
        ClearEnter();
        return;
    }
    // The pressed button of the layout in use, tested in this order.
    const ModeButtons group = modeButtons();
    if (group.meal->isChecked())
        transaction = 1;
    if (group.milk->isChecked())
        transaction = 2;
    if (group.ala->isChecked())
        transaction = 3;
    doLunch(EnterID->text());
    EnterID->setFocus();
}

bool Lunch::isStr(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    return (first >= QLatin1Char('A') && first <= QLatin1Char('Z')) ||
           (first >= QLatin1Char('a') && first <= QLatin1Char('z'));
}

QString Lunch::FilterNumber(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

bool Lunch::isItemWord(const QString& word)
{
    return word.size() == 1 || word == QLatin1String("CLTR") || word == QLatin1String("AMK") ||
           word == QLatin1String("AML");
}

void Lunch::refuseUnread(const QString& entry)
{
    Warning->setText(QStringLiteral("\"") + entry +
                     QStringLiteral("\" is not an ID or a register word. Scan again!!!"));
    beep(2);
    ClearEnter();
}

void Lunch::ClearEnter()
{
    EnterID->clear();
    EnterID->setFocus();
}

QString Lunch::Meal() const
{
    if (Trans == QLatin1String("L"))
        return QStringLiteral("Lunch");
    if (Trans == QLatin1String("B"))
        return QStringLiteral("Breakfast");
    if (Trans == QLatin1String("S"))
        return QStringLiteral("Snack");
    return {};
}

Lunch::CurrentAccount Lunch::currentAccount() const
{
    const class App& app = App();
    CurrentAccount account;
    // Kept twice on every scan: the list is made at its size at once.
    account.texts.reserve(qsizetype(std::size(kAccountTexts)));
    for (QString AppObject::*text : kAccountTexts)
        account.texts << app.*text;
    account.pict = app.pict;
    return account;
}

void Lunch::restoreAccount(const CurrentAccount& account)
{
    class App& app = App();
    qsizetype i = 0;
    for (QString AppObject::*text : kAccountTexts)
        app.*text = account.texts.value(i++);
    app.pict = account.pict;
}

void Lunch::doLunch(const QString& entry)
{
    class App& app = App();
    IDValue = Money::clampedRead(ID->text());
    const ModeButtons group = modeButtons();

    // Command words, whatever is on screen.
    const QString word = EnterID->text().toUpper();
    if (word == QLatin1String("MILK")) {
        pressMode(group, group.milk);
        transaction = 2;
        ClearEnter();
        return;
    }
    if (word == QLatin1String("REG")) {
        pressMode(group, group.meal);
        transaction = 1;
        ClearEnter();
        return;
    }
    if (word == QLatin1String("ALA")) {
        pressMode(group, group.ala);
        transaction = 3;
        ClearEnter();
        return;
    }
    if (word == QLatin1String("SHOW")) {
        ShowBal(CheckBalance());
        ClearEnter();
        return;
    }
    if (word == QLatin1String("SAVE")) {
        ClearEnter();
        return;
    }
    if (word == QLatin1String("MKC")) {
        // The word is done with: the next scan starts in an empty field.
        ClearEnter();
        ShowChange();
        WndMakeChange* change = WndMakeChange::shared();
        change->activateWindow();
        change->Tendered->setFocus();
        return;
    }
    if (word == QLatin1String("CLR")) {
        ClearTaken();
        ClearEnter();
        return;
    }
    if (word == QLatin1String("KPD") || word == QLatin1String("CLD")) {
        KeepDefault->setChecked(word == QLatin1String("KPD"));
        ClearEnter();
        return;
    }

    // The account on screen again.
    if (!ID->text().isEmpty() && Money::readNumber(entry) == Money::readNumber(ID->text())) {
        if (group.meal->isChecked())
            IncMeals();
        if (group.milk->isChecked())
            IncMilk();
        closingSteps();
        return;
    }

    // Kept so that a number that is not taken leaves the account on screen as the current one.
    const CurrentAccount onScreen = currentAccount();
    app.ID.clear();
    if (isStr(entry)) {
        if (!isItemWord(word)) {
            // Neither a word nor an item: refused whoever is on screen, saying what it was.
            refuseUnread(entry);
            closingSteps();
            return;
        }
        if (IDValue <= 0) {
            Warning->setText(kNotFound);
            Prompt::beep();
            ClearEnter();
        } else if (word == QLatin1String("CLTR")) {
            ClearTaken();
            ClearEnter();
            return;
        } else if (word == QLatin1String("AMK")) {
            IncMilk();
        } else if (word == QLatin1String("AML")) {
            IncMeals();
        } else {
            AddItem();
        }
        closingSteps();
        return;
    }

    // An account number: looked up first; only a found account commits the one on screen.
    app.ID = QStringLiteral("0");
    // The day counter counts this register's meal, whatever another window set meanwhile.
    app.Transaction = Meal();
    // A full disk fails the look-up's counter and the commit alike: said once, below.
    KVB::DiskFullSaidByWindow fullDisk(*app.RDB);
    {
        KVB::LossSaidByWindow ownWords(*app.RDB);
        // An account found commits the entry on screen next: its counter goes with it.
        const bool counterAhead = entryOnScreen();
        RecordExists =
            app.RDB->GetSingleLunch(FilterNumber(entry), counterAhead ? DbConnection::Sent::Ahead
                                                                      : DbConnection::Sent::Waited);
        // Not found or not reached: no counter was written.
        m_counterAhead = counterAhead && RecordExists >= 0;
    }
    if (RecordExists == KVB::kNotReached) {
        restoreAccount(onScreen);
        sayServerLost(FilterNumber(entry));
        ClearEnter();
        return;
    }
    if (RecordExists == KVB::kLookupFailed) {
        restoreAccount(onScreen);
        sayLookupFailed(FilterNumber(entry));
        ClearEnter();
        return;
    }
    if (RecordExists == -1) {
        restoreAccount(onScreen);
        Warning->setText(kNotFound);
        beep(2);
        ClearEnter();
        return;
    }
    // The scanned account's pending sum is read right after the entry is stored, in the
    // entry's exchange. A family's balance reads the family first, which cannot go ahead of
    // the entry: its sum is read after it.
    std::optional<KVB::PendingRead> sums;
    if (m_counterAhead && !inFamily())
        sums = KVB::PendingFor(app.ID);
    const CurrentAccount scanned = currentAccount();
    restoreAccount(onScreen);
    if (!Flush(sums ? &*sums : nullptr)) {
        // Not taken: the entry on screen stays, and its account stays the current one.
        sayNotStored(fullDisk.take(), FilterNumber(entry));
        ClearEnter();
        return;
    }
    // The entry backup could not be written and the program ends: the scan is not taken.
    if (app.quitRequested()) {
        ClearEnter();
        return;
    }
    restoreAccount(scanned);
    // The entry now on screen keeps the moment of its scan, however long it stays there.
    m_entryAt = m_takenAt.isValid() ? m_takenAt : Dates::now();
    BreakBlock();
    if (app.ShowStatus)
        ShowStudentStatus();
    if (app.FlagShowPic)
        LPicture->setBackdrop(QPixmap::fromImage(app.pict));
    if (app.FlagShowNotes)
        showWrapped(EFNotes, app.Notes);
    ID->setText(app.ID);
    name->setText(app.Last + QStringLiteral(", ") + app.First);
    if (transaction == 1)
        IncMeals();
    else if (transaction == 2)
        IncMilk();
    // Shown, but its day counter was not saved: nothing more will be until there is room.
    if (const std::optional<QString> report = fullDisk.take())
        sayDiskFull(*report, QString());
    closingSteps();
}

void Lunch::closingSteps()
{
    if (!KeepDefault->isChecked()) {
        const ModeButtons group = modeButtons();
        pressMode(group, App().NoLunchDefault ? group.ala : group.meal);
        if (!App().smallWindow)
            UpdateState();
    }
    CheckWarning();
    for (QString* notice : {&m_dayNotice, &m_savedNotice, &m_deletedNotice}) {
        if (!notice->isEmpty())
            Warning->setText(Warning->text() + std::exchange(*notice, QString()) + kLineBreak);
    }
    // Kept scans not taken stay named while the ones after them are taken.
    if (!m_keptNotTaken.isEmpty())
        Warning->setText(Warning->text() + m_keptNotTaken.join(QStringLiteral(", ")) +
                         QStringLiteral(" not taken: scan again.") + kLineBreak);
    ClearEnter();
}

QDateTime Lunch::entryMoment() const
{
    return m_entryAt.isValid() ? m_entryAt : Dates::now();
}

void Lunch::sayNewDay(const QDate& day)
{
    m_dayNotice = QStringLiteral("A new day: entries are now dated ") + Dates::longDate(day) +
                  QStringLiteral(".");
    // Shown at once; the warning line of the next scan says it again.
    Warning->setText(Warning->text() + m_dayNotice + kLineBreak);
}

// ---- Scans kept while a box was up --------------------------------------------------------------

Lunch::Busy::Busy(Lunch& lunch) : m_lunch(lunch)
{
    ++m_lunch.m_busy;
}

Lunch::Busy::~Busy()
{
    if (--m_lunch.m_busy == 0 && m_lunch.m_keeper->holdsAny())
        QTimer::singleShot(0, &m_lunch, &Lunch::takeKeptScans);
}

void Lunch::takeKeptScans()
{
    // Taken between the register's steps, and with no box up, in the order they came.
    if (m_busy > 0)
        return;
    if (WaitNotice::handingOver()) {
        // Still inside the step that waited: once the keys are handed over.
        QTimer::singleShot(0, this, &Lunch::takeKeptScans);
        return;
    }
    if (QMessageBox* box = ScanKeeper::boxUp()) {
        m_keeper->watch(box);
        return;
    }
    if (m_keeper->empty()) {
        // Typed into the box without an end: left in the entry field to finish.
        const QString typed = m_keeper->takeTyping();
        if (!typed.isEmpty())
            EnterID->setText(EnterID->text() + typed);
        EnterID->setFocus();
        return;
    }
    const ScanKeeper::Scan scan = m_keeper->takeFirst();
    if (scan.close) {
        // Ctrl+W typed while the register waited: what was typed before it is taken first,
        // as it would have been, then the register closes, or says why it stays open.
        if (!scan.text.isEmpty())
            EnterID->setText(EnterID->text() + scan.text);
        // Closed, it named what was typed after; kept open, it takes that next.
        if (!close())
            QTimer::singleShot(0, this, &Lunch::takeKeptScans);
        return;
    }
    EnterID->setText(scan.text);
    {
        const QScopedValueRollback taking(m_takingKept, true);
        takeUnlessRepeat(scan.ctrl, scan.takenAt);
    }
    QTimer::singleShot(0, this, &Lunch::takeKeptScans);
}

void Lunch::refuseKeptScans()
{
    const QStringList left = m_keeper->stop();
    if (left.isEmpty())
        return;
    beep(2);
    Prompt::message(QStringLiteral("The register closed before it could enter what was scanned "
                                   "while its message was up: ") +
                        left.join(QStringLiteral(", ")) +
                        QStringLiteral(". Nothing was entered for it: scan it again."),
                    Prompt::Icon::Caution);
}

// ---- Counting and blocks ------------------------------------------------------------------------

void Lunch::IncMeals()
{
    const QString meal = Meal();
    bool allowed = false;
    if (meal == QLatin1String("Lunch"))
        allowed = CheckBlockLunch();
    else if (meal == QLatin1String("Breakfast"))
        allowed = CheckBlockBreak();
    else if (meal == QLatin1String("Snack"))
        allowed = true;
    if (allowed) {
        Meals->setText(QString::number(count(Meals) + 1));
        dupLoop();
    }
    IDValue = count(ID);
}

void Lunch::IncMilk()
{
    if (CheckBlockMilk()) {
        Milk->setText(QString::number(count(Milk) + 1));
        dupLoop();
    }
    IDValue = count(ID);
}

namespace {
bool blockTest(bool blocked, QLabel* warning, const char* kind)
{
    if (!blocked)
        return true;
    warning->setText(QStringLiteral("This account is blocked for ") + QLatin1String(kind) +
                     QStringLiteral("!!!"));
    beep(2);
    return false;
}
} // namespace

bool Lunch::CheckBlockLunch()
{
    return blockTest(BlockLunch, Warning, "Lunch");
}

bool Lunch::CheckBlockBreak()
{
    return blockTest(BlockBreak, Warning, "Breakfast");
}

bool Lunch::CheckBlockMilk()
{
    return blockTest(BlockMilk, Warning, "Milk");
}

bool Lunch::CheckBlockAla()
{
    return blockTest(BlockAla, Warning, "Ala Carte");
}

void Lunch::BreakBlock()
{
    const QStringList fields = App().Blocked.split(QLatin1Char('*'));
    const auto blocks = [&](int field) { return fields.value(field) == QLatin1String("1"); };
    BlockLunch = blocks(0);
    BlockBreak = blocks(1);
    BlockAla = blocks(2);
    BlockMilk = blocks(3);
}

void Lunch::dupLoop()
{
    // Asked of the list's count of its IDs: the list holds every entry since the last posting,
    // and a look through it on every scan is work that grows with it.
    const bool used = BufferList->rows().holds(0, App().ID);
    if (!used && RecordExists <= 1)
        return;
    Prompt::beep();
    Warning->setText(Warning->text() + QStringLiteral("Account has been used more than once!!") +
                     kLineBreak);
}

// ---- Balance and warnings -----------------------------------------------------------------------

Money::Cents Lunch::CheckBalance()
{
    class App& app = App();
    // Read with the entry the scan stored, when it was for this account; good for this once.
    const std::optional<SumsRead> read = std::exchange(m_sumsRead, std::nullopt);
    if (count(ID) <= 0)
        return 0;
    KVB& store = *app.RDB;
    Money::Cents balance = 0;
    if (inFamily())
        store.FamilyGet(app.FamID); // a family that is gone leaves FamID empty
    if (inFamily())
        balance = Money::toCents(app.FamBalance) + store.MealsInWaitingFamily(app.FamStudents);
    else if (read && read->id == ID->text())
        balance = Money::toCents(app.Balance) + read->cents;
    else
        balance = Money::toCents(app.Balance) + store.MealsInWaiting(ID->text());
    balance -= count(Meals) * Money::toCents(app.FigureMealPrice(Meal()));
    balance -= count(Milk) * Money::toCents(app.FigureMilkPrice());
    balance -= Money::toCents(Ala->text());
    return balance;
}

void Lunch::ShowBal(Money::Cents balance)
{
    if (count(ID) <= 0)
        return;
    QPalette palette = efBal->palette();
    palette.setColor(QPalette::WindowText, balance < 1 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    efBal->setPalette(palette);
    efBal->setText(
        (inFamily() ? QStringLiteral("Family Balance = ") : QStringLiteral("Account Balance = ")) +
        Money::text(balance));
}

void Lunch::CheckWarning()
{
    const class App& app = App();
    const Money::Cents x = CheckBalance();
    const bool free = app.Status.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0;
    QString warning;
    if (count(ID) <= 0) {
        // No account on screen: no balance to warn about.
    } else if (AlaList->topLevelItemCount() == 0) {
        const double flag =
            Money::readNumber(app.FlagMeal) * double(Money::toCents(App().FigureMealPrice(Meal())));
        if (!free && double(x) <= flag)
            warning = QStringLiteral("Account is below Flag!!");
    } else if (free && x <= 0) {
        warning = QStringLiteral("Account is below zero!!");
    }
    if (!warning.isEmpty())
        Prompt::beep();
    QString text = Warning->text() + kLineBreak;
    if (!warning.isEmpty())
        text += warning + kLineBreak;
    Warning->setText(text);
    if (app.ShowBalanceDefault == QLatin1String("1") ||
        (app.ShowBalanceDefault == QLatin1String("2") && x < 0))
        ShowBal(x);
}

void Lunch::ShowStudentStatus()
{
    const class App& app = App();
    const std::pair<const char*, const QString*> names[] = {
        {"F", &app.StatFree},  {"R", &app.StatReduced}, {"R2", &app.StatR2},
        {"P1", &app.StatP1},   {"P2", &app.StatP2},     {"P3", &app.StatP3},
        {"A", &app.StatAdult}, {"CG", &app.StatGChild}, {"AG", &app.StatGAdult},
    };
    // A code without a name leaves the label as it is.
    for (const auto& [code, statusName] : names) {
        if (app.Status.compare(QLatin1String(code), Qt::CaseInsensitive) == 0)
            Status->setText(*statusName);
    }
}

void Lunch::ShowChange()
{
    class App& app = App();
    if (count(ID) <= 0) {
        Prompt::beep();
        return;
    }
    Money::Cents charges = count(Meals) * Money::toCents(app.FigureMealPrice(Meal())) +
                           count(Milk) * Money::toCents(app.FigureMilkPrice());
    // Items of less than a cent add nothing.
    if (Money::readNumber(Ala->text()) >= 0.01)
        charges += Money::toCents(Ala->text());
    WndMakeChange* change = WndMakeChange::shared();
    change->name->setText(name->text() + QStringLiteral("  #") + ID->text());
    change->Charges->setText(app.SDollars(Money::text(charges)));
    change->fillFor(ID->text());
    change->show();
    change->raise();
}

bool Lunch::TakeChange(const QString& account, const QString& deposit, const QString& message)
{
    if (!settledOrSaid(QString()))
        return false;
    if (account.isEmpty() || count(ID) <= 0 || ID->text() != account) {
        Prompt::message(QStringLiteral("The register no longer shows the account this change was "
                                       "made for. Nothing was deposited; make change again for "
                                       "the account on screen."),
                        Prompt::Icon::Caution);
        return false;
    }
    Dep->setText(deposit);
    Warning->setText(message);
    return true;
}

// ---- Display ------------------------------------------------------------------------------------

void Lunch::ClearLunch()
{
    // Emptied as a new text, not as an edit to undo: a scan's number is never typed back by
    // undoing, and an undoable clearing is made of one step for each character taken.
    EnterID->setText(QString());
    // Emptying a text box remakes its document: only one with a note has anything to empty.
    if (!EFNotes->document()->isEmpty())
        EFNotes->clear();
    for (QLabel* label : {efBal, Ala, AlaTotal, Dep, ID, Meals, Milk, name, Status, Warning, Entry})
        label->clear();
    LPicture->setBackdrop(QPixmap());
    AlaCarteSTR.clear();
    // An empty list is not emptied again: each emptying resets its view.
    if (AlaList->topLevelItemCount() > 0)
        AlaList->clear();
    m_entryAt = {};
}

// ---- À la carte items
// -----------------------------------------------------------------------------

QString Lunch::Dollars(const QString& text)
{
    const Money::Cents cents = Money::toCents(text);
    const Money::Cents whole = (cents < 0 ? -cents : cents) / 100;
    const Money::Cents part = (cents < 0 ? -cents : cents) % 100;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) +
           QLatin1Char('.') + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

namespace {
// The total of the prices of the items listed.
QString itemTotal(const QTreeWidget* list)
{
    Money::Cents sum = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        sum += Money::toCents(list->topLevelItem(row)->text(2));
    return Lunch::Dollars(Money::text(sum));
}
} // namespace

void Lunch::AddItem()
{
    if (!CheckBlockAla())
        return;
    if (ID->text().isEmpty())
        return;
    const class App& app = App();
    const QString letter = EnterID->text();
    const int index = letter.at(0).toUpper().unicode() - 'A';
    if (index < 0 || index > 25)
        return;
    auto* row = new QTreeWidgetItem(
        QStringList{letter, app.AlaItem[size_t(index)], app.AlaAmt[size_t(index)]});
    AlaList->insertTopLevelItem(0, row);
    AlaTotal->setText(itemTotal(AlaList));
    Ala->setText(AlaTotal->text());
}

void Lunch::AlaList_DoubleClick()
{
    QTreeWidgetItem* selected = AlaList->currentItem();
    if (!selected || !selected->isSelected()) {
        Prompt::beep();
        EnterID->setFocus();
        return;
    }
    delete selected;
    AlaTotal->setText(itemTotal(AlaList));
    Ala->setText(AlaTotal->text());
    EnterID->setFocus();
}

// ---- Commit -------------------------------------------------------------------------------------

bool Lunch::Flush(const KVB::PendingRead* sums)
{
    class App& app = App();
    KVB& store = *app.RDB;
    const Busy busy(*this);
    m_lostAs = DbConnection::Lost::No;
    m_sumsRead.reset();
    const bool counterKept = std::exchange(m_counterAhead, false);
    if (!settleUnsure().has_value())
        return false;
    // A lost server is said by the register, which knows what became of the entry.
    KVB::LossSaidByWindow ownWords(store);
    const qint64 meals = count(Meals);
    const qint64 milks = count(Milk);
    const bool items = Money::readNumber(Ala->text()) > 0.009;

    // All of the entry's rows are stored together or none is. They go ahead of the savepoint's
    // release, which a server answers once they are all done and on its disk: one exchange for
    // the entry. Whatever becomes of it, each row's key makes writing it again store it once.
    std::optional<StoreTransaction> commit;
    if (entryOnScreen())
        commit.emplace(store.RBData.get(), QStringLiteral("RegisterEntry"),
                       DbConnection::Sent::Ahead);
    const qint64 numberBefore = TransNumber;
    // The scanned account's day counter is the entry's first write, in its transaction.
    const DbConnection::Ticket counterAhead =
        counterKept && commit && commit->begun() ? store.sendCounter() : 0;
    // A failure of the counter, sent first, is the look-up's own report, as when it was
    // waited for.
    const auto reportFailure = [&store, counterAhead](qint64 step) {
        if (counterAhead != 0 && store.RBData->failedTicket() == counterAhead)
            store.CheckError(QStringLiteral("GetSingleLunch"), 7);
        else
            store.CheckError(QStringLiteral("RegisterEntry"), step);
    };
    m_stored.clear();
    m_storeFailed = commit && !commit->begun();
    if (m_storeFailed)
        reportFailure(1);

    for (qint64 j = 1; j <= meals && !m_storeFailed; ++j)
        Stuff(QStringLiteral("Meal"), QStringLiteral("1"));
    for (qint64 j = 1; j <= milks && !m_storeFailed; ++j)
        Stuff(QStringLiteral("Milk"), QStringLiteral("2"));
    if (items && !m_storeFailed) {
        AlaCarteSTR = QString::number(AlaList->topLevelItemCount()) + QStringLiteral(":::");
        for (int row = 0; row < AlaList->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = AlaList->topLevelItem(row);
            if (Money::readNumber(item->text(2)) < 0.009)
                item->setText(2, QStringLiteral("0"));
            AlaCarteSTR += item->text(0) + QStringLiteral(":*:") + item->text(1) +
                           QStringLiteral(":*:") + item->text(2) + QStringLiteral(":::");
        }
        Stuff(Ala->text(), QStringLiteral("3"));
    }
    if (!m_storeFailed) {
        std::optional<StoredRow> cash;
        m_storeFailed = !cashRow(cash) || (cash && !storeRow(*cash, DbConnection::Sent::Ahead));
        if (cash)
            m_stored.push_back(*cash);
    }
    // The release goes ahead of a query whose answer is the entry's too (a server sends it
    // once the entry is on its disk): whether the account on screen is still there, since
    // another office may have deleted it while it was on screen, and with it the sums. A
    // deleted account's entry is stored all the same, for the office to decide on.
    const QString account = ID->text();
    bool accountGone = false;
    const auto committed = [&] {
        commit->commit(DbConnection::Sent::Ahead);
        DbConnection& db = *store.RBData;
        // A row of its own, which adds nothing to the sums, says the account is gone.
        static const QString gone = QStringLiteral(
            "SELECT 9, NULL, NULL, NULL, NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM Students "
            "WHERE ID = ?)");
        QVariantList params = sums ? sums->params : QVariantList();
        params << account;
        const auto rows =
            db.select(sums ? sums->sql + QStringLiteral(" UNION ALL ") + gone : gone, params);
        const DbConnection::Lost lost = rows ? DbConnection::Lost::No : db.lost();
        if (!rows && (db.failedTicket() != 0 || lost == DbConnection::Lost::Unknown ||
                      lost == DbConnection::Lost::NotDone))
            return false;
        // Stored. Should the query itself have failed, the balance reads the sum again.
        commit->released();
        if (!rows)
            return true;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            accountGone = accountGone || rows->field(0).toLongLong() == 9;
        if (sums)
            m_sumsRead = SumsRead{sums->id, KVB::PendingFrom(*sums, *rows)};
        return true;
    };
    bool unanswered = false;
    if (commit && !m_storeFailed && !committed()) {
        unanswered = store.RBData->lost() == DbConnection::Lost::Unknown;
        reportFailure(2);
        m_storeFailed = true;
    }
    if (m_storeFailed) {
        // Its undoing may clear the connection's word on why (another station's writing).
        m_lostAs = store.RBData->lost();
        if (commit)
            commit->rollback();
        TransNumber = numberBefore;
        AlaCarteSTR.clear();
        if (unanswered) {
            // Written again with their keys now if the server answers again; else before the
            // next entry.
            m_unsure = std::exchange(m_stored, {});
            if (settleUnsure() == true)
                return true;
        }
        m_stored.clear();
        return false;
    }

    std::vector<StoredRow> listed;
    for (StoredRow& row : m_stored) {
        if (!row.cash)
            listed.push_back(std::move(row));
    }
    listStored(listed);
    m_stored.clear();
    ClearLunch();
    m_serverLostSaid = false;
    m_lostAs = DbConnection::Lost::No;
    if (accountGone) {
        m_deletedNotice = QStringLiteral("Account ") + account +
                          QStringLiteral(" was deleted by another office while it was on "
                                         "screen: its entry is saved for the office to decide "
                                         "on at the meal report.");
        Warning->setText(m_deletedNotice);
        beep(2);
    }
    return true;
}

void Lunch::listStored(const std::vector<StoredRow>& rows)
{
    for (const StoredRow& row : rows) {
        BufferList->InsertRow(0, {row.id, row.name, row.amount, row.date, QString(),
                                  QString::number(row.number), row.items, QString()});
        SaveStuffBackupItem(Trans, row.amount, row.id, row.name, row.mealTrans, row.date,
                            row.number, row.items);
        if (App().quitRequested())
            break;
    }
    TotalEntries->setText(QString::number(BufferList->ListCount()));
}

std::optional<bool> Lunch::settleUnsure()
{
    if (m_unsure.empty())
        return false;
    KVB& store = *App().RDB;
    KVB::LossSaidByWindow ownWords(store);
    {
        // The rows of one entry are stored together, as they were meant to be; those the
        // first write stored are there already, and their keys store nothing more.
        StoreTransaction commit(store.RBData.get(), QStringLiteral("RegisterEntry"),
                                DbConnection::Sent::Ahead);
        bool stored = commit.begun();
        for (const StoredRow& row : m_unsure)
            stored = stored && storeRow(row, DbConnection::Sent::Ahead);
        stored = stored && commit.commit();
        if (!stored) {
            m_lostAs = store.RBData->lost();
            if (!store.connectionLost())
                store.CheckError(QStringLiteral("RegisterEntry"), 3);
            return std::nullopt;
        }
    }
    const std::vector<StoredRow> rows = std::exchange(m_unsure, {});
    m_serverLostSaid = false;
    m_lostAs = DbConnection::Lost::No;
    // Stored once, whether the first write was done or not, and whether or not the office
    // has posted it since.
    if (!rows.empty())
        m_savedNotice = QStringLiteral("Saved once: the entry of ") + rows.front().name +
                        QStringLiteral(" (") + rows.front().id + QStringLiteral(").");
    // Listed and backed up, and the entry leaves the screen; what is being typed stays.
    std::vector<StoredRow> listed;
    for (const StoredRow& row : rows) {
        TransNumber = std::max(TransNumber, row.number);
        if (!row.cash)
            listed.push_back(row);
    }
    listStored(listed);
    const QString typed = EnterID->text();
    ClearLunch();
    EnterID->setText(typed);
    return true;
}

bool Lunch::settledOrSaid(const QString& notTaken)
{
    m_lostAs = DbConnection::Lost::No;
    KVB::DiskFullSaidByWindow fullDisk(*App().RDB);
    if (settleUnsure().has_value())
        return true;
    sayNotStored(fullDisk.take(), notTaken);
    return false;
}

void Lunch::sayLookupFailed(const QString& scanned)
{
    const DbConnection& db = *App().RDB->RBData;
    QStringList said{QStringLiteral("The account ") + scanned +
                     QStringLiteral(" could not be looked up in the data file.")};
    QStringList shown{QStringLiteral("Account ") + scanned +
                      QStringLiteral(" could not be looked up!!!")};
    sayKept(said, shown, QStringLiteral("that can be looked up"), scanned);
    Warning->setText(shown.join(kLineBreak));
    beep(2);
    Prompt::message(said.join(QLatin1Char(' ')) + kLineBreak + kLineBreak +
                        QStringLiteral("Keep the register open: nothing on screen is lost. If "
                                       "every scan says this, ask the office to check the data "
                                       "file.") +
                        kLineBreak + kLineBreak + QStringLiteral("The data file answered: ") +
                        db.errorMessage() + QStringLiteral(" (error ") +
                        QString::number(db.errorCode()) + QStringLiteral(", GetSingleLunch)"),
                    Prompt::Icon::Caution);
}

void Lunch::sayNotStored(const std::optional<QString>& fullDisk, const QString& notTaken)
{
    if (App().RDB->connectionLost() || m_lostAs != DbConnection::Lost::No) {
        sayServerLost(notTaken);
    } else if (fullDisk) {
        sayDiskFull(*fullDisk, notTaken);
    } else {
        QStringList said;
        QStringList shown{QStringLiteral("The entry on screen was not saved. Scan again!!!")};
        sayKept(said, shown, QString(), notTaken);
        Warning->setText(shown.join(kLineBreak));
        beep(2);
    }
}

bool Lunch::entryOnScreen() const
{
    return count(ID) >= 1 &&
           (count(Meals) > 0 || count(Milk) > 0 || Money::readNumber(Ala->text()) > 0.009 ||
            Money::readNumber(Dep->text()) > 0.009);
}

bool Lunch::flushOrSay()
{
    KVB::DiskFullSaidByWindow fullDisk(*App().RDB);
    if (Flush())
        return true;
    sayNotStored(fullDisk.take(), QString());
    return false;
}

QString Lunch::diskFullText(const QString& report, const QString& notTaken)
{
    QStringList said{QStringLiteral("What happened: ") + KVB::fullDiskSubject() +
                     QStringLiteral(", so the register cannot save entries.")};
    QStringList shown{QStringLiteral("Database disk is full!!!")};
    sayKept(said, shown, QStringLiteral("once there is room"), notTaken);
    Warning->setText(shown.join(kLineBreak));
    return report + kLineBreak + kLineBreak + said.join(QLatin1Char(' ')) + kLineBreak +
           kLineBreak +
           QStringLiteral("What to do: keep the register open, nothing on screen is lost. ") +
           // On the server the office has it done; the register's own disk is mended here.
           (App().postgres ? QStringLiteral("Ask the office to ") +
                                 KVB::makeRoomText(QStringLiteral("scan again"))
                           : QStringLiteral("Make room on that disk, then scan again."));
}

void Lunch::sayKept(QStringList& said, QStringList& shown, const QString& once,
                    const QString& notTaken) const
{
    // What was typed during the wait that failed is the register's to take next, kept in
    // order, also when no box comes up (the outage was said already): typed on as fresh scans,
    // each would fail at once and take the warning line from the one before.
    WaitNotice::handOverTyped();
    if (!once.isEmpty() && entryOnScreen()) {
        said << QStringLiteral("The entry on screen is not saved yet. It stays on screen and "
                               "is saved with the next scan ") +
                    once + QLatin1Char('.');
        shown << QStringLiteral("Entry on screen kept, not saved yet.");
    }
    if (notTaken.isEmpty())
        return;
    // Scans kept while the register waited are taken one after another: the warning line
    // names all of them that were not taken, with the one that waited, not only the last.
    QStringList named{notTaken};
    if (m_takingKept || m_keeper->holdsAny()) {
        m_keptNotTaken << notTaken;
        named = m_keptNotTaken;
    }
    const QString ids = named.join(QStringLiteral(", "));
    said << ids + (named.size() > 1 ? QStringLiteral(" were not taken: scan them again.")
                                    : QStringLiteral(" was not taken: scan it again."));
    shown << ids + QStringLiteral(" not taken: scan again.");
}

void Lunch::sayDiskFull(const QString& report, const QString& notTaken)
{
    const QString text = diskFullText(report, notTaken);
    beep(2);
    Prompt::message(text, Prompt::Icon::Caution);
}

void Lunch::sayServerLost(const QString& notTaken)
{
    // Held up by another station's writing, or the server gone: the same for the entry. On a
    // data file of its own, only another program holding the file's lock holds it up.
    const DbConnection& db = *App().RDB->RBData;
    const bool busy = (db.connectionLost() ? db.lost() : m_lostAs) == DbConnection::Lost::Busy;
    const bool file = busy && !App().postgres;
    // The box says it whole; the warning line, read at a glance between scans, in short.
    QStringList said{file   ? QStringLiteral("Another office or program is writing the data "
                                               "file, for longer than the register waits.")
                     : busy ? QStringLiteral("The database server is busy: another station is "
                                             "writing, for longer than the register waits.")
                            : QStringLiteral("The database server cannot be reached.")};
    QStringList shown{file   ? QStringLiteral("Data file busy: another office is writing!!!")
                      : busy ? QStringLiteral("Server busy: another station is writing!!!")
                             : QStringLiteral("Server cannot be reached!!!")};
    const QString once = file   ? QStringLiteral("once the data file is free")
                         : busy ? QStringLiteral("once the server answers")
                                : QStringLiteral("once the server is back");
    if (!m_unsure.empty()) {
        said << QStringLiteral("The entry on screen may already be saved: the register saves "
                               "it ") +
                    once + QStringLiteral(", and it is saved once either way.");
        shown << QStringLiteral("Entry on screen may be saved.");
        sayKept(said, shown, QString(), notTaken);
    } else {
        sayKept(said, shown, once, notTaken);
    }
    Warning->setText(shown.join(kLineBreak));
    beep(2);
    if (m_serverLostSaid)
        return;
    // Said in a box once; until the server answers again the warning line says it.
    m_serverLostSaid = true;
    Prompt::message(said.join(QLatin1Char(' ')) + kLineBreak + kLineBreak +
                        (file ? QStringLiteral("Keep the register open: nothing on screen is "
                                               "lost. If it goes on for more than a few "
                                               "minutes, ask the office whose Platewell shares "
                                               "this data file to finish what it is doing (an "
                                               "import, a restore or a year-end) or to quit.")
                              : QStringLiteral("Keep the register open: nothing on screen is "
                                               "lost. If the server does not come back within "
                                               "a few minutes, ask the office to check that "
                                               "the database server is running and that this "
                                               "computer reaches it over the network.")),
                    Prompt::Icon::Caution);
}

bool Lunch::cashRow(std::optional<StoredRow>& cash)
{
    cash.reset();
    // Cash goes to the account on screen (or its family), never to no account.
    if (Money::readNumber(Dep->text()) <= 0.009 || count(ID) < 1)
        return true;
    class App& app = App();
    StoredRow row;
    row.cash = true;
    row.id = ID->text();
    if (app.DepositInFamily) {
        const std::optional<QString> family = app.RDB->FamilyIDOf(ID->text());
        if (!family)
            return false;
        if (Money::readNumber(*family) > 0)
            row.id = QStringLiteral("F") + *family;
    }
    row.amount = Dep->text();
    row.name = name->text();
    // Dated like the entry's other rows: the cash was taken with the account on screen.
    row.date = CalendarDate1->entryTime(entryMoment());
    row.key = KVB::NewEntryKey();
    cash = std::move(row);
    return true;
}

bool Lunch::storeRow(const StoredRow& row, DbConnection::Sent sent)
{
    KVB& store = *App().RDB;
    if (row.cash)
        return store.DepBulk(row.id, row.amount, row.name, row.date, row.key, sent);
    return store.AddMealRecord(Trans, row.amount, row.id, row.name, row.mealTrans, row.date,
                               row.number, row.items, nullptr, row.key, sent);
}

bool Lunch::ClearTaken()
{
    if (!settledOrSaid(QString()))
        return false;
    // Make change may have told the cashier that the money is deposited: it is, before the
    // counts on screen are dropped.
    std::optional<StoredRow> cash;
    if (!cashRow(cash) || (cash && !storeRow(*cash))) {
        // A write whose answer was lost is written again, with its key, before anything else.
        if (cash && App().RDB->RBData->lost() == DbConnection::Lost::Unknown)
            m_unsure = {*cash};
        Warning->setText(QStringLiteral("The cash on screen was not saved. Clear again!!!"));
        beep(2);
        return false;
    }
    ClearLunch();
    return true;
}

void Lunch::Stuff(const QString& amount, const QString& mealTrans)
{
    const QString when = CalendarDate1->entryTime(entryMoment());
    if (count(ID) < 1) {
        ID->clear();
        name->clear();
        TotalEntries->setText(QString::number(BufferList->ListCount()));
        return;
    }
    ++TransNumber;
    StoredRow row;
    row.amount = amount;
    row.id = ID->text();
    row.name = TextCut::left(name->text(), 29);
    row.mealTrans = Money::clampedRead(mealTrans);
    row.date = when;
    row.number = TransNumber;
    row.items = AlaCarteSTR;
    row.key = KVB::NewEntryKey();
    if (!storeRow(row, DbConnection::Sent::Ahead))
        m_storeFailed = true;
    m_stored.push_back(row);
}

// ---- Backup files -------------------------------------------------------------------------------

QString Lunch::backupName() const
{
    const class App& app = App();
    // Only the letters of the report's first word: nothing of it can lead out of the folder.
    QString which;
    for (const QChar c : app.Which.section(QLatin1Char(' '), 0, 0)) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            which += c;
    }
    QString stamp =
        which + QLatin1Char('-') + Dates::sqlDateTime(app.TodaysDate) + QStringLiteral(".txt");
    stamp.replace(QLatin1Char(':'), QLatin1Char('_'));
    return Trans + stamp;
}

namespace {
const QString kCreateFailed =
    QStringLiteral("We were unable to create the meal backup file. The program will now quit. Try "
                   "restarting the program and doing the meal report one more time. If this "
                   "problem continues, call Ostrel.");
const QString kAppendFailed =
    QStringLiteral("We were unable to append to the stuff backup. The program will now quit. "
                   "Restart and try again. If this problem continues, call Ostrel.");

// A file that could not be made or written ends the run. Without its folder there is no place
// for the file at all, and only the message is shown; any other failure first gives the
// system's error number, after what a full disk and the entries on screen come to.
void fileFailure(const QString& folder, int errorCode, const QString& message,
                 const QString& entries = {})
{
    if (QFileInfo(folder).isDir()) {
        QString before = DiskRoom::wordsIfFull(Paths::documentsFolder(), errorCode,
                                               QStringLiteral("the Documents folder"));
        if (!entries.isEmpty())
            before += (before.isEmpty() ? QString() : QStringLiteral("\r\r")) + entries;
        Prompt::message((before.isEmpty() ? QString() : before + QStringLiteral("\r\r")) +
                            QStringLiteral("There was an error: ") + QString::number(errorCode),
                        Prompt::Icon::Stop);
    }
    Prompt::message(message, Prompt::Icon::Stop);
    App().quit(1);
}
} // namespace

void Lunch::CreateStuffBackup()
{
    class App& app = App();
    if (!app.TodaysDate.isValid())
        app.RestoreDate();
    const QString folder = app.ExternalsLocation + QStringLiteral("StuffBackup");
    const BackupFile::Result made = BackupFile::create(folder, backupName());
    if (!made.ok) {
        fileFailure(folder, made.errorCode, kCreateFailed);
        return;
    }
    f = made.path;
}

void Lunch::SaveStuffBackupItem(const QString& kind, const QString& amount, const QString& mealID,
                                const QString& name, qint64 mealTrans, const QString& mealDate,
                                qint64 transNumber, const QString& alaCarte)
{
    if (f.isEmpty()) {
        Prompt::message(kAppendFailed, Prompt::Icon::Stop);
        App().quit(1);
        return;
    }
    const BackupFile::Result added = BackupFile::append(
        f, {amount, mealID, name, QString::number(mealTrans), KVB::KindCode(kind), mealDate,
            QString::number(transNumber), alaCarte});
    if (added.ok)
        return;
    // The entry is stored already; the scan that led here is not taken, and both are said,
    // since the program now ends.
    const QString scan = EnterID->text().trimmed();
    fileFailure(QFileInfo(f).absolutePath(), added.errorCode, kAppendFailed,
                QStringLiteral("The entry of ") + name + QStringLiteral(" (") + mealID +
                    QStringLiteral(") is saved in the data file and will be posted with the "
                                   "report; only the entry backup file lacks it.") +
                    (added.partLineLeft
                         ? QStringLiteral(" That file, ") + QDir::toNativeSeparators(f) +
                               QStringLiteral(", ends with part of its line, which could not be "
                                              "taken out again: delete that last line before "
                                              "the file is used to rebuild a report.")
                         : QString()) +
                    (scan.isEmpty() ? QString()
                                    : QStringLiteral(" The scan of ") + scan +
                                          QStringLiteral(" was not taken: scan it again when "
                                                         "the register is open again.")));
}

void Lunch::BackupMeal()
{
    class App& app = App();
    app.RestoreDate();
    // An empty list is no backup: it leaves no file.
    if (BufferList->ListCount() == 0)
        return;
    const QString mealType = KVB::KindCode(Trans);
    QList<QStringList> rows;
    rows.reserve(BufferList->ListCount());
    for (int row = 0; row < BufferList->ListCount(); ++row) {
        const auto cell = [this, row](int column) { return BufferList->Cell(row, column); };
        rows.append({cell(2), cell(0), cell(1), cell(4), mealType, cell(3), cell(5), cell(6)});
    }
    const QString folder = app.ExternalsLocation + QStringLiteral("LWBackup");
    const BackupFile::Result written = BackupFile::write(folder, backupName(), rows);
    if (!written.ok)
        fileFailure(folder, written.errorCode, kCreateFailed);
}
