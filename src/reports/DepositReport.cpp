// The deposit report window: opening and closing, the list of deposits and the file import.
// The run is in deposit_posting.cpp, the printout and the files in deposit_printing.cpp.

#include "reports/DepositReport.h"

#include "app/App.h"
#include "app/Menu.h"
#include "common/Dates.h"
#include "common/DesignFonts.h"
#include "common/FieldEvents.h"
#include "common/ListControl.h"
#include "common/Money.h"
#include "common/Progress.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/WindowAccess.h"
#include "common/Windows.h"
#include "reports/DepositFiles.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QStyledItemDelegate>

namespace {

// App.RDB must point at a store before the window is built, as opening and closing both go through
// here.
KVB& store()
{
    return *App().RDB;
}

// The row tag that marks an imported row as not postable to an account. checkDupID and the import
// set it, and NoIDPainter colours by it. Pending rows carry their rowid in the same tag instead.
const QString kNoID = QStringLiteral("NoID");

bool isNoID(const QVariant& tag)
{
    return tag.toString().compare(kNoID, Qt::CaseInsensitive) == 0;
}

// Paints every cell of a row whose account does not exist in red, the others in black.
class NoIDPainter : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the index, so it has to run first or it could
        // overwrite the colour set below.
        QStyledItemDelegate::initStyleOption(option, index);
        // The tag sits on the row's first column only, so a cell in any column looks it up there.
        const bool missing = isNoID(index.siblingAtColumn(0).data(Qt::UserRole));
        option->palette.setColor(QPalette::Text, missing ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
};

} // namespace

DepositReport::DepositReport(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The controls exist only after setupUi, so everything that touches Dtable or the buttons
    // follows it.
    setupUi(this);
    setObjectName(QStringLiteral("DepositReport"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    // The window deletes itself once closed, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's menubar above the controls; File > Close closes the window.
    m_menuBar = Menu::createAbove(this, QSize(536, 570));
    DesignFonts::apply(this);
    Windows::add(this);
    WindowAccess::name({{Dtable, "Deposits"}});

    Dtable->setColumnCount(7);
    Dtable->setSelectionMode(QAbstractItemView::SingleSelection);
    Dtable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dtable->header()->setSectionResizeMode(QHeaderView::Fixed);
    Dtable->header()->setSectionsMovable(false);
    // Percentages of the usable width for the four visible columns, 100 in total. A table 520 wide
    // leaves 500, giving 100, 175, 75 and 150.
    const int shares[] = {20, 35, 15, 30};
    const int width = Dtable->width() - 20; // room for the scroll bar
    for (int column = 0; column < 4; ++column)
        Dtable->setColumnWidth(column, width * shares[column] / 100);
    // The entry's code, running number and reference ride along unseen.
    for (int column = 4; column < 7; ++column)
        Dtable->setColumnHidden(column, true);
    // A view does not own its delegate, so Dtable is passed as the parent to have it freed along
    // with the table.
    Dtable->setItemDelegate(new NoIDPainter(Dtable));
    Dtable_Open();

    FieldEvents::setDefaultButton(this, Continue1);
    FieldEvents::onDoubleClick(Dtable, [this](int row) { Dtable_DoubleClick(row); });
    Dtable->SortColumn = [this](int column) { return Dtable_SortColumn(column); };
    connect(Dtable, &SortableListbox::RowClicked, this,
            [this](qint64 row, int column) { Dtable_CellAction(int(row), column); });
    connect(Continue1, &QPushButton::clicked, this, &DepositReport::Continue1_Action);
    connect(BtnImportDeposit, &QPushButton::clicked, this, &DepositReport::BtnImportDeposit_Action);
    // Opening comes last because it may fill the list, which needs its columns and headers, and
    // may schedule the close.
    Event_Open();
}

// ---- Opening and closing ----------------------------------------------------------------------

void DepositReport::Event_Open()
{
    class App& app = App();
    app.menuOff();
    QZM::MoveToSaved(this, app.WndDepositReportL, app.WndDepositReportT);
    Code::CenterStage(this);
    // The order of the tests matters: LoadDepList runs only when the deposits come from neither an
    // import nor the payment service. A failed read with the connection still up does not close
    // the window.
    if (!app.ImportDepositFlag && !app.SIPdeposit && !LoadDepList() && store().connectionLost()) {
        // A list that is not the table's would post a run of nothing: without the server the
        // window says once why it does not open, and is gone.
        m_unread = true;
        // Until the timer closes the window, CONTINUE must not be able to start a run on the
        // unread list.
        Continue1->setEnabled(false);
        store().sayNotOpened(QStringLiteral("The deposit report"),
                             QStringLiteral("the deposits it posts"),
                             QStringLiteral("DepLoadReport"));
        // The constructor is still running here, so the close waits for the event loop. Naming
        // `this` as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    DepReport->setText(app.Which);
}

void DepositReport::closeEvent(QCloseEvent* event)
{
    Event_Close();
    event->accept();
}

void DepositReport::Event_Close()
{
    class App& app = App();
    m_closed = true;
    // The position is kept as text in App, where the next Event_Open reads it for MoveToSaved.
    app.WndDepositReportT = QString::number(y());
    app.WndDepositReportL = QString::number(x());
    // A window that never opened changed nothing to count.
    if (!m_unread)
        store().CountMealType();
    app.WhichWindow = 0;
    app.BackupPath.clear();
    app.loadingBackup = false;
    if (!m_unread) {
        app.ShowSchool();
        app.MenuOn();
    }
    // Left true, this would make the next opening skip LoadDepList and show no pending deposits.
    app.SIPdeposit = false;
}

// ---- The list ---------------------------------------------------------------------------------

void DepositReport::Dtable_Open()
{
    Dtable->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Name"),
                             QStringLiteral("Dep Amt"), QStringLiteral("Entry Date")});
    Dtable->rows().setNameColumn(1);
}

bool DepositReport::LoadDepList()
{
    alaAmt.clear();
    gaAmt.clear();
    gcAmt.clear();
    MilkAmt.clear();
    Progress* progress = Progress::instance();
    // A progress bar with both ends at 0 shows a busy state instead of a percentage, as no row
    // count is known before the read.
    progress->ProgressBar1->setMaximum(0);
    progress->refreshNow();
    progress->setWindowTitle(QStringLiteral("Filling List..."));
    SortableList list(*Dtable);
    bool read = false;
    {
        // The guard covers just this read and ends with the block. Event_Open words the loss
        // itself, so it needs a named variable: an unnamed one would be gone before DepLoadReport
        // ran.
        const KVB::LossSaidByWindow ownWords(store());
        read = store().DepLoadReport(list);
    }
    // Closed whether or not the read succeeded, so that no progress window stays behind.
    Progress::closeIfOpen();
    return read;
}

bool DepositReport::Dtable_SortColumn(int column)
{
    return SortableListbox::firstColumnNumeric(Dtable, column);
}

void DepositReport::Dtable_CellAction(int row, int column)
{
    Whichrow = row;
    Whichcol = column;
}

void DepositReport::Dtable_DoubleClick(int row)
{
    if (DepositFiles::doubleClickEntry(*Dtable, row, QStringLiteral("Reference:")) !=
        DepositFiles::EntryClick::Delete)
        return;
    // A pending row is named by its rowid; imported rows live in the list alone.
    bool pending = false;
    // A tag such as "4711" converts and sets `pending`; "NoID" or an empty tag does not, which is
    // how an imported row is told apart.
    const qint64 rowid = SortableList(*Dtable).rowTag(row).toLongLong(&pending);
    if (pending && !store().DeleteDepositItem(QStringLiteral("D"), rowid)) {
        // Without a database error, the refusal means the row had already left the queue. With
        // one, this window adds no message of its own.
        if (!store().RBData->error())
            Prompt::message(QStringLiteral("The entry was not deleted: it is no longer pending "
                                           "(posted or deleted at another station)."),
                            Prompt::Icon::Caution);
        return;
    }
    // Reached only when the store deleted the pending row or there was none, so the list never
    // drops an entry the queue still holds.
    Dtable->RemoveRow(row);
}

// ---- Deposit file import ------------------------------------------------------------------------

QString DepositReport::checkDupID(const QString& ID)
{
    // Despite the name, this tests that the account exists, not that it is repeated. An ID
    // beginning with F or f is looked up among the families without that letter, "F1234" as "1234"
    // and at most 11 characters; any other goes to the students.
    KVB& rdb = store();
    qint64 count = 0;
    if (ID.startsWith(QLatin1Char('F'), Qt::CaseInsensitive))
        count = rdb.FamilyCount(SqlQuery(
            QStringLiteral("SELECT FamilyID FROM Families WHERE FamilyID = ?"), {ID.mid(1, 11)}));
    else
        count = rdb.CountStudentCursor(
            SqlQuery(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {ID}));
    return count == 0 ? kNoID : QString();
}

void DepositReport::BtnImportDeposit_Action()
{
    class App& app = App();
    // The list is emptied and the date taken before a file is chosen, so cancelling the dialog
    // leaves an empty list.
    Dtable->DeleteAllRows();
    app.MealPostError = 0;
    ReportDate = CalendarDate1->entryTime(Dates::now());
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Import Deposit");
    request.filter = QStringLiteral("Text files (*.txt *.text *.csv);;All files (*)");
    const QString path = Prompt::openFile(request);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QString refusal;
    const auto deposits = DepositFiles::readDepositFile(path, &refusal);
    if (!deposits) {
        Prompt::message(QStringLiteral("Error accessing file.") +
                        (refusal.isEmpty() ? QString() : QChar(13) + refusal));
        return;
    }
    std::vector<ListControl::NewRow> rows;
    rows.reserve(deposits->size());
    for (const QStringList& f : *deposits) {
        // An amount that is not money never posts: the row is marked as a missing account is.
        const std::optional<Money::Cents> amount = Money::parse(f.at(0));
        // The account is looked up only when the amount parsed; otherwise the row is tagged NoID
        // whatever its account.
        const QString tag = amount ? checkDupID(f.at(2)) : kNoID;
        // Puts the file's fields in list order: ID, name, amount, entry date, then the three
        // hidden columns, the last being the reference from field 1. An amount that did not parse
        // stays as the file had it, so the user can see what was wrong. The indexes hold because
        // readDepositFile pads each row to eight fields.
        rows.push_back({{f.at(2), f.at(3), amount ? Money::text(*amount) : f.at(0), f.at(5),
                         f.at(4), f.at(6), f.at(1)},
                        tag});
    }
    SortableList(*Dtable).addRows(rows);
}
