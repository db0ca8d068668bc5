// The meal report window: its making and opening, the list of the pending entries of its kind
// and what the office does with it before the run (read, delete, reorder, widen), the bulk
// fields, and its close.

#include "reports/MealReport.h"

#include "app/App.h"
#include "app/InstallSettings.h"
#include "app/Menu.h"
#include "common/BackupFile.h"
#include "common/CalendarDate.h"
#include "common/Dates.h"
#include "common/DesignFonts.h"
#include "common/FieldEvents.h"
#include "common/Keyboard.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SortableListbox.h"
#include "common/TypedFigure.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QMenuBar>
#include <QTimer>
#include <cmath>

namespace {

const QChar kCR(13);
const QString kLoadFailed = QStringLiteral("error MealLoadReport");

// The widths texts of the entry list.
const QString kDistrictWidths = QStringLiteral("18%,33%,12%,28%,0%,0%,0%,10%");
const QString kWidths = QStringLiteral("20%,35%,15%,30%");
const QString kRebuiltWidths = QStringLiteral("18%,33%,14%,30%,,,,,5%");

KVB& store()
{
    return *App().RDB;
}

bool isDistrict()
{
    return App().ProgramType.compare(InstallSettings::districtProgramType(), Qt::CaseInsensitive) ==
           0;
}

// Plain number text of an amount in cents ("8.25", "8.5", "0"), as the run's totals hold it.
QString plain(Money::Cents cents)
{
    return App().AddStrs(Money::fixedText(cents), QString());
}

// A count (as typed) times a price, to the cent.
Money::Cents times(const QString& count, const QString& price)
{
    return Money::Cents(std::llround(Money::readNumber(count) * double(Money::toCents(price))));
}

} // namespace

// ---- Making and opening -------------------------------------------------------------------------

MealReport::MealReport()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint),
      // The report this window is for, read once: nothing later looks at App's copies, which
      // the next opener rewrites.
      m_which(App().Which), m_rebuild(App().RebuildMealFlag), m_loadingBackup(App().loadingBackup),
      m_backupPath(App().BackupPath)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MealReport"));
    Windows::add(this);

    // The program's menubar stays above the window's own controls.
    m_menuBar = Menu::createAbove(this, QSize(911, 592));
    DesignFonts::apply(this);

    titles = {ATitle, BTitle, CTitle, DTitle, ETitle, FTitle, GTitle, HTitle, ITitle,
              JTitle, KTITLE, LTITLE, MTITLE, NTitle, Otitle, Ptitle, QTitle, Rtitle,
              Stitle, Ttitle, UTitle, VTitle, WTitle, Xtitle, YTitle, ztitle};
    quantities = {aQty, bQty, cQty, dQty, eQty, fQty, gQty, hQty, iQty, jQty, Kqty, Lqty, Mqty,
                  nqty, oqty, pqty, qqty, rqty, Sqty, TQty, UQTY, VQty, WQty, XQty, Yqty, Zqty};
    amounts = {aAmt, bAmt, cAmt, dAmt, eAmt, fAmt, gAmt, hAmt, iAmt, jAmt, kAmt, LAmt, MAmt,
               namt, oamt, pamt, qamt, ramt, samt, tamt, uamt, vamt, wamt, xamt, yamt, zamt};
    Refresh->setCaption(QStringLiteral("Refresh Meal"));

    WindowAccess::name({{cTable, "Entries"}});

    for (QLineEdit* field : {MT, GC, GA})
        FieldEvents::onLostFocus(field, [this] { MT_LostFocus(); });
    for (int item = 0; item < 26; ++item)
        FieldEvents::onLostFocus(quantities[size_t(item)], [this, item] { Qty_LostFocus(item); });
    connect(ContinueMealReport, &QPushButton::clicked, this,
            &MealReport::ContinueMealReport_Action);
    cTable->SortColumn = [this](int column) { return cTable_SortColumn(column); };
    FieldEvents::onDoubleClick(cTable, [this](int) { cTable_DoubleClick(); });
    connect(Refresh, &MenuButton::Action, this,
            [this](qint64 choice, const QString&) { Refresh_Action(choice); });
    connect(btnRebuildMeal, &QPushButton::clicked, this, &MealReport::btnRebuildMeal_Action);
    connect(Expand, &QPushButton::clicked, this, &MealReport::Expand_Action);
    cTable->viewport()->installEventFilter(this);

    // The controls' own openings come before the window's: the list load takes the sort
    // choice that Refresh_Open sets.
    cTable_Open();
    Refresh_Open();
    Event_Open();
    show();
}

MealReport::~MealReport() = default;

bool MealReport::isTrial() const
{
    return m_which.startsWith(QLatin1String("Trial"), Qt::CaseInsensitive);
}

void MealReport::Event_Open()
{
    class App& app = App();
    GetTodaysDate();
    QZM::MoveToSaved(this, app.WndMealReportL, app.WndMealReportT);
    Code::CenterStage(this);
    bool read = false;
    {
        // A list that is not the table's would post a run of nothing: without the server the
        // window says once why it does not open, and is gone.
        const KVB::LossSaidByWindow ownWords(store());
        LoadMealReport();
        read = !store().connectionLost();
        EstablishReportType();
        read = read && LoadList();
    }
    if (!read && store().connectionLost()) {
        m_unread = true;
        ContinueMealReport->setEnabled(false);
        store().sayNotOpened(QStringLiteral("The meal report"),
                             QStringLiteral("the entries it posts"),
                             QStringLiteral("MealLoadReport"));
        QTimer::singleShot(0, this, [this] { Windows::close(this); });
        return;
    }
    COUNT->setText(QString::number(cTable->ListCount()));
    ReportKind->setText(m_which);
    app.menuOff();
    app.MealReportOpen = true;
    Rebuild = false;
}

void MealReport::GetTodaysDate()
{
    // The day and the time apart: the chosen day with this time of day may be no moment at
    // all (the hour a change to summer time skips).
    const QDateTime now = Dates::now();
    const QString when = CalendarDate1->entryTime(now);
    DateShort = when.section(QLatin1Char(' '), 0, 0);
    EFShortDate->setText(when);
    EFLongDate->setText(
        Dates::longDate(QDate::fromString(DateShort, QStringLiteral("yyyy-MM-dd"))));
    EFLongTime->setText(Dates::longTime(now.time()));
}

void MealReport::EstablishReportType()
{
    class App& app = App();
    const auto is = [this](const char* run) {
        return m_which.compare(QLatin1String(run), Qt::CaseInsensitive) == 0;
    };
    if (is("Lunch Report") || is("Trial Lunch")) {
        reportType = QStringLiteral("Lunch");
        Trans = QStringLiteral("L");
        app.WhichLastReport = 1;
    } else if (is("Snack Report") || is("Trial Snack")) {
        reportType = QStringLiteral("Snack");
        Trans = QStringLiteral("S");
        app.WhichLastReport = 3;
    } else {
        reportType = QStringLiteral("BreakFast");
        Trans = QStringLiteral("B");
        app.WhichLastReport = 2;
    }
}

bool MealReport::LoadList()
{
    bool read = true;
    Progress* progress = Progress::instance();
    progress->ProgressBar1->setMaximum(0);
    progress->refreshNow();
    progress->setWindowTitle(QStringLiteral("Reading Meal List..."));
    if (m_loadingBackup) {
        LoadFromBackup(m_backupPath);
        progress->ProgressBar1->setValue(1);
        IsBackup->setText(QStringLiteral("Displayed report is from backup file"));
    } else {
        SortableList list(*cTable);
        read = store().MealLoadReport(Trans, m_sortChoice, list);
        progress->ProgressBar1->setValue(1);
        IsBackup->clear();
    }
    Progress::closeIfOpen();
    CheckMultiDays();
    return read;
}

void MealReport::CheckMultiDays()
{
    if (m_rebuild || cTable->ListCount() < 2)
        return;
    const QString first = cTable->Cell(0, 3).section(QLatin1Char(' '), 0, 0);
    for (qint64 row = 1; row < cTable->ListCount(); ++row) {
        if (cTable->Cell(row, 3).section(QLatin1Char(' '), 0, 0) == first)
            continue;
        Prompt::message(
            QStringLiteral("It has been detected that the entries on this list were entered on "
                           "at least two different days.") +
            kCR + kCR +
            QStringLiteral("There may be several reasons for this but the one to be most "
                           "concerned about is that you may have multiple days entered which each "
                           "need a separate report. If this is the case please contact Ostrel for "
                           "help.") +
            kCR + kCR +
            QStringLiteral("After reviewing the entries, if you are certain that these entries "
                           "belong on the same report then you may proceed to post your report."));
        return;
    }
}

// ---- Closing ------------------------------------------------------------------------------------

void MealReport::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
    // No longer the report window: nothing finds it while it waits to be deleted.
    Windows::remove(this);
}

void MealReport::Event_Close()
{
    class App& app = App();
    app.WndMealReportT = QString::number(y());
    app.WndMealReportL = QString::number(x());
    // A window that never opened changed nothing to count, and turned no menus off.
    if (app.RDB && !m_unread)
        app.RDB->CountMealType();
    app.WhichWindow = 0;
    app.LastReportFlag = false;
    // An opener that closes this window to make one for another report has already set that
    // report up; what it set stays.
    if (app.Which.isEmpty() || app.Which == m_which) {
        app.Which.clear();
        app.BackupPath.clear();
        app.loadingBackup = false;
    }
    if (!m_unread) {
        app.ShowSchool();
        app.MenuOn();
    }
    app.MealReportOpen = false;
}

// ---- The entry list -----------------------------------------------------------------------------

void MealReport::cTable_Open()
{
    cTable->setColumnCount(9);
    cTable->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Desc"),
                             QStringLiteral("Scan Date"), QString(), QString(), QString(),
                             QStringLiteral("Zone"), QString()});
    cTable->rows().setNameColumn(1);
    cTable->setSelectionMode(QAbstractItemView::SingleSelection);
    cTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cTable->setDragEnabled(false);
    cTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cTable->header()->setMinimumSectionSize(0);
    setListWidths(isDistrict() ? kDistrictWidths : kWidths);
}

void MealReport::setListWidths(const QString& widths)
{
    m_widths = widths;
    ColumnWidths(cTable->header(), cTable->viewport()->width(), widths, true);
}

bool MealReport::eventFilter(QObject* watched, QEvent* event)
{
    // The widths are shares of the width the rows have, which the scroll bar changes.
    if (watched == cTable->viewport() && event->type() == QEvent::Resize)
        ColumnWidths(cTable->header(), cTable->viewport()->width(), m_widths, true);
    return QWidget::eventFilter(watched, event);
}

bool MealReport::cTable_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(cTable, column);
}

void MealReport::cTable_DoubleClick()
{
    const qint64 row = cTable->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    const QString items = cTable->Cell(row, 6);
    if (!Keyboard::ShiftDown()) {
        QZM::ShowAlaCarteItems(items);
    } else {
        const Prompt::Question question = QZM::DeleteEntryQuestion(
            cTable->Cell(row, 0), cTable->Cell(row, 1), cTable->Cell(row, 2), items);
        // The row leaves the list once its pending entry has left the table (or was no
        // longer there); a delete the store refused leaves both as they were.
        if (Prompt::question(question) == Prompt::Choice::Default && deletePending(row))
            cTable->RemoveRow(int(row));
    }
    COUNT->setText(QString::number(cTable->ListCount()));
}

bool MealReport::deletePending(qint64 row)
{
    KVB& data = store();
    if (!data.isOpen())
        return false;
    // A row listed from the table deletes its own pending row; a row read from a file names
    // its entry by value.
    bool tagged = false;
    const qint64 rowid = SortableList(*cTable).rowTag(int(row)).toLongLong(&tagged);
    if (tagged)
        data.DeleteDepositItem(Trans, rowid);
    else
        data.DeleteMealItem(Trans, cTable->Cell(row, 0), cTable->Cell(row, 3),
                            Money::clampedRead(cTable->Cell(row, 5)), cTable->Cell(row, 2));
    return !data.RBData->error();
}

void MealReport::Refresh_Open()
{
    Refresh->DeleteAllRows();
    if (isDistrict()) {
        Refresh->AddRows({"Sort By Entry Order", "Sort By School, Name", "Sort By School, ID"});
        m_sortChoice = 1;
    } else {
        m_sortChoice = 0;
    }
    PrintSpecial = m_sortChoice != 0;
}

void MealReport::Refresh_Action(qint64 choice)
{
    const bool hasMenu = Refresh->RowCount() > 0;
    PrintSpecial = hasMenu;
    m_sortChoice = hasMenu ? choice : 0;
    SortableList list(*cTable);
    store().MealLoadReport(Trans, m_sortChoice, list);
}

void MealReport::Expand_Action()
{
    setListWidths(QString());
}

// ---- Entries read from backup files -------------------------------------------------------------

namespace {
// A header line of the backup layout, letter case aside, in the named fields (1 to 8).
bool headerHas(const QStringList& header, std::initializer_list<int> fields)
{
    for (const int field : fields) {
        if (header.value(field - 1).compare(BackupFile::header().at(field - 1),
                                            Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// The list row of a backup line: columns 0 to 7 from the fields mealid, mealname, mealamt,
// MealDate, mealtrans, TransNumber, AlaCarte and mealtype; a missing field is empty.
QStringList entryRow(const QStringList& fields, const QString& code)
{
    const auto field = [&fields](int number) { return fields.value(number - 1); };
    return {field(2), field(3), field(1), field(6), code, field(7), field(8), field(5), QString()};
}

// Window and entry backups may leave the code out; the amount tells it.
QString derivedCode(const QString& amount)
{
    if (amount.compare(QLatin1String("Meal"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (amount.compare(QLatin1String("Milk"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("2");
    if (Money::readNumber(amount) > 0)
        return QStringLiteral("3");
    return QString();
}

// What names one entry: the account, its date-time and its running number.
QString entryKey(const QString& id, const QString& when, const QString& number)
{
    return id + QLatin1Char('\t') + when + QLatin1Char('\t') + number;
}
} // namespace

void MealReport::LoadFromBackup(const QString& path)
{
    Refresh->setVisible(false);
    cTable->DeleteAllRows();
    if (path.isEmpty())
        return;
    bool read = false;
    QString refusal;
    const QList<QStringList> lines = BackupFile::read(path, &read, &refusal);
    if (!read) {
        Prompt::beep();
        Prompt::message(kLoadFailed +
                        (refusal.isEmpty() ? QString() : QString(kCR) + kCR + refusal));
        return;
    }
    // The header is dropped unread; every field is taken as the register wrote it, a name's
    // apostrophe and an item's backslash included, so a reloaded run posts what the queue
    // would have.
    std::vector<ListControl::NewRow> rows;
    rows.reserve(size_t(lines.size()));
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList& fields = lines.at(n);
        rows.push_back({entryRow(fields, fields.value(3)), {}});
    }
    SortableList list(*cTable);
    list.addRows(rows);
    // A run reloaded after it was committed would charge it again: entries already in
    // History are marked, and the run passes them by.
    if (list.rowCount() > 0)
        store().mealCompare(list);
}

void MealReport::btnRebuildMeal_Action()
{
    Expand->setVisible(true);
    Prompt::Question confirm;
    confirm.icon = Prompt::Icon::Caution;
    confirm.explanation =
        QStringLiteral("If you need help with this process, please contact ") +
        App().Installation.supportContact(QStringLiteral("Ostrel, %1."), QStringLiteral("Ostrel."));
    confirm.defaultCaption = QStringLiteral("Rebuild Meal Report");
    confirm.cancelCaption = QStringLiteral("-");
    if (Prompt::question(confirm) != Prompt::Choice::Default) {
        Prompt::message(QStringLiteral("No changes were made"));
        return;
    }
    Prompt::FileRequest request;
    request.filter = QStringLiteral("Text files (*.txt *.text)");
    request.folder = App().ExternalsLocation;
    const QString path = Prompt::openFile(request);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        Prompt::message(QStringLiteral("Process Canceled..."));
        return;
    }
    bool read = false;
    QString refusal;
    const QList<QStringList> lines = BackupFile::read(path, &read, &refusal);
    if (!read) {
        Prompt::beep();
        Prompt::message(
            (refusal.isEmpty() ? QStringLiteral("The file could not be read.") : refusal) +
                QStringLiteral(" No changes were made."),
            Prompt::Icon::Stop);
        return;
    }
    RebuildFrom(lines);
}

void MealReport::RebuildFrom(const QList<QStringList>& lines)
{
    // Only a file of the backup layout becomes entries; nothing else is rebuilt.
    if (lines.isEmpty() || !headerHas(lines.first(), {1, 2, 3, 5, 6})) {
        Prompt::message(QStringLiteral("This is not a meal backup file. No changes were made."),
                        Prompt::Icon::Stop);
        return;
    }
    // An entry the list holds already is not listed twice: rebuilding from the same file
    // again, or from two files holding one entry, never charges it twice.
    SortableList list(*cTable);
    QSet<QString> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.insert(entryKey(list.cell(row, 0), list.cell(row, 3), list.cell(row, 5)));
    std::vector<ListControl::NewRow> rows;
    qint64 repeated = 0;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList& fields = lines.at(n);
        if (fields == QStringList{QString()})
            continue; // a blank line
        const QString key = entryKey(fields.value(1), fields.value(5), fields.value(6));
        if (listed.contains(key)) {
            ++repeated;
            continue;
        }
        listed.insert(key);
        const QString code = fields.value(3);
        rows.push_back(
            {entryRow(fields, code.isEmpty() ? derivedCode(fields.value(0)) : code), {}});
    }
    list.addRows(rows);
    store().mealCompare(list);
    Rebuild = true;
    COUNT->setText(QString::number(cTable->ListCount()));
    setListWidths(kRebuiltWidths);
    if (repeated > 0)
        Prompt::message(QString::number(repeated) +
                        QStringLiteral(" entries of the file were on the list already and were "
                                       "not added again."));
    Prompt::message(QStringLiteral("Your report has been rebuilt!"));
}

// ---- Bulk entry ---------------------------------------------------------------------------------

void MealReport::LoadMealReport()
{
    class App& app = App();
    store().PerfsMassLoad();
    store().PrefsReadRates();
    for (size_t item = 0; item < titles.size(); ++item) {
        titles[item]->setText(app.AlaItem[item]);
        // Named by the item's letter, and by its name where it has one.
        const QString letter(QChar(char16_t(u'A' + item)));
        quantities[item]->setAccessibleName(
            QStringLiteral("Quantity of item ") + letter +
            (app.AlaItem[item].isEmpty() ? QString() : QStringLiteral(", ") + app.AlaItem[item]));
    }
}

void MealReport::MT_LostFocus()
{
    SumBulk();
}

void MealReport::Qty_LostFocus(int item)
{
    const size_t index = size_t(item);
    amounts[index]->setText(Money::text(times(quantities[index]->text(), App().AlaAmt[index])));
    SumBulk();
}

void MealReport::SumBulk()
{
    class App& app = App();
    WorkersQty.clear();
    AlaCarteAmount.clear();
    MilkAmount.clear();
    GuestChildAmount.clear();
    GuestAdultAmount.clear();
    // Guests are priced at their own statuses' meal price, milk tickets at the paid one; the
    // status stays "P1".
    app.Status = QStringLiteral("CG");
    const Money::Cents children = times(GC->text(), app.FigureMealPrice(mealName()));
    GuestChildAmount = plain(children);
    app.Status = QStringLiteral("AG");
    const Money::Cents adults = times(GA->text(), app.FigureMealPrice(mealName()));
    GuestAdultAmount = plain(adults);
    for (const QLineEdit* workers : {FW, RW, PW, AW})
        WorkersQty = app.AddStrs(WorkersQty, workers->text());
    app.Status = QStringLiteral("P1");
    const Money::Cents milk = times(MT->text(), app.FigureMilkPrice());
    MilkAmount = plain(milk);
    MilkBulkQty = MT->text();
    AlaBulkQty.clear();
    Money::Cents items = 0;
    for (size_t item = 0; item < quantities.size(); ++item) {
        AlaBulkQty = app.AddStrs(AlaBulkQty, quantities[item]->text());
        items += Money::toCents(amounts[item]->text());
    }
    AlaCarteAmount = plain(items);
    BulkAmt->setText(Money::text(items + milk + children + adults));
}

bool MealReport::bulkCountsWhole()
{
    const class App& app = App();
    std::vector<std::pair<QLineEdit*, QString>> counts{
        {FW, QStringLiteral("Free Workers")},      {RW, QStringLiteral("Reduced Workers")},
        {PW, QStringLiteral("(P1) Paid Workers")}, {AW, QStringLiteral("Adult Workers")},
        {MT, QStringLiteral("(P1) Milk Tickets")}, {GC, QStringLiteral("Guest Child")},
        {GA, QStringLiteral("Guest Adult")}};
    for (size_t item = 0; item < quantities.size(); ++item) {
        QString caption = QStringLiteral("item ") + QChar(char16_t(u'A' + item));
        if (!app.AlaItem[item].isEmpty())
            caption += QStringLiteral(" (") + app.AlaItem[item] + QLatin1Char(')');
        counts.emplace_back(quantities[item], caption);
    }
    for (const auto& [field, caption] : counts) {
        const QString text = field->text().trimmed();
        const QString refusal =
            text.isEmpty() ? QString()
                           : TypedFigure::countRefusal(caption + QStringLiteral(" count"), text,
                                                       TypedFigure::Sign::ZeroOrMore,
                                                       QStringLiteral("Nothing was posted."));
        if (refusal.isEmpty())
            continue;
        Prompt::message(refusal, Prompt::Icon::Caution);
        field->setFocus();
        field->selectAll();
        return false;
    }
    // Each count as the number it is ("" is 0, " 07" 7): the run stores the fields' texts.
    for (const auto& [field, caption] : counts)
        field->setText(QString::number(field->text().trimmed().toLongLong()));
    return true;
}

// ---- Second meals and milks ------------------------------------------------------------------

bool MealReport::checkDup(std::vector<DupRow>& table, QHash<QString, qint64>& index, qint64& count,
                          const QString& id, const QString& code)
{
    // Accounts are the same whatever the letter case of their IDs; a hash finds them at once
    // however long the run.
    const QString key = id.toUpper();
    const qint64 found = index.value(key, 0);
    if (found >= 1 && found <= count && size_t(found) < table.size() &&
        table[size_t(found)][0].toUpper() == key) {
        DupRow& account = table[size_t(found)];
        if (code == QLatin1String("1") || code == QLatin1String("2")) {
            QString& further = account[code == QLatin1String("1") ? 1 : 2];
            further = App().AddStrs(further, QStringLiteral("1"));
        }
        return true;
    }
    // The table grows with the run's accounts.
    ++count;
    if (table.size() <= size_t(count))
        table.resize(size_t(count) + 1);
    table[size_t(count)] = {id, QString(), QString()};
    index.insert(key, count);
    return false;
}

bool MealReport::CheckMealDup(const QString& id, const QString& code)
{
    return checkDup(dupmeal, m_mealIndex, CountMealDup, id, code);
}

bool MealReport::CheckMilkDup(const QString& id, const QString& code)
{
    return checkDup(dupmilk, m_milkIndex, countMilkDup, id, code);
}
