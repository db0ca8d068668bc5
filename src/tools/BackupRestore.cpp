/*
 * Lets the user save the program's tables to text files and read them back, on two tabs of one
 * window. A backup button leads through its index to a table name and a restore button carries its
 * table's name; the actions then ask for a folder or file and pass the job to the store in
 * App().RDB. The window hands itself to the store with each job, and its small status methods show
 * text and a turning wheel. Closing the window recounts the meals before the menus come back.
 */
#include "tools/BackupRestore.h"

#include "app/App.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "store/KVB.h"

#include <QDir>
#include <QPainter>
#include <QtMath>

namespace {

const QChar kCR = QChar(13);

// Callers give two wordings, one with a %1 place for the number and one that reads well without
// it; Installation settles which is used.
QString supportContact(const QString& withNumber, const QString& without)
{
    return App().Installation.supportContact(withNumber, without);
}

} // namespace

// Twelve steps of 80 ms make one full turn in just under a second. The timer runs only while the
// widget is visible, as the show and hide events start and stop it.
ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent)
{
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ProgressWheel::showEvent(QShowEvent* event)
{
    m_turn.start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event)
{
    m_turn.stop();
    QWidget::hideEvent(event);
}

void ProgressWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center();
    // The 3 pixels taken off leave room for the round ends of the pen. At 39 by 39 the radius is
    // 16.5, and each spoke runs from 8.25 to 16.5.
    const qreal radius = qMin(width(), height()) / 2.0 - 3;
    for (int i = 0; i < 12; ++i) {
        const qreal angle = qDegreesToRadians(30.0 * i);
        QColor color = palette().color(QPalette::WindowText);
        // The spoke at m_step is the faintest and the one before it the strongest: at step 3,
        // spoke 3 gets 0.15 and spoke 2 gets 11 / 11, so 1.0. Adding 12 keeps the remainder from
        // going negative. As m_step grows, the bright end moves clockwise, since y points down.
        color.setAlphaF(0.15 + 0.85 * ((i - m_step + 12) % 12) / 11.0);
        painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
        const QPointF dir(qCos(angle), qSin(angle));
        painter.drawLine(centre + dir * radius * 0.5, centre + dir * radius);
    }
}

// Builds both pages, and ties each button to its table by index on the backup page and by name on
// the restore page. Event_Open comes last, when the window is complete.
BackupRestore::BackupRestore()
    : WorkDialog(QStringLiteral("Backup and Restore Tables"), QSize(495, 324), Minimize)
{
    TabPanel1 = new QTabWidget(this);
    TabPanel1->setGeometry(23, 21, 454, 223);
    auto* backupPage = new QWidget;
    auto* restorePage = new QWidget;
    TabPanel1->addTab(backupPage, QStringLiteral("Backup"));
    TabPanel1->addTab(restorePage, QStringLiteral("Restore"));
    WorkingOn = new QLabel(QStringLiteral("Working on . . ."), this);
    WorkingOn->setGeometry(131, 274, 331, 20);
    WorkingOn->hide();
    ProgressWheel1 = new ProgressWheel(this);
    ProgressWheel1->setGeometry(87, 265, 39, 39);
    ProgressWheel1->hide();
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(11, 294, 19, 19);

    // The layout gives places in the window; a page starts below the tab bar, inside the
    // panel's frame.
    const QPoint page = TabPanel1->geometry().topLeft() + QPoint(2, 27);
    const auto place = [&page](QWidget* w, QWidget* parent, QPoint at, QSize size) {
        w->setParent(parent);
        w->setGeometry(QRect(at - page, size));
    };

    // Index 0 stands for all tables; 1 to 7 are the single tables in the order of the list below.
    m_backupBtn[0] = new BevelButton(QStringLiteral("Backup All"));
    place(m_backupBtn[0], backupPage, {45, 79}, {108, 22});
    GroupBox1 = new QGroupBox(QStringLiteral("Backup Single Tables"));
    place(GroupBox1, backupPage, {204, 59}, {261, 175});
    struct Member {
        const char* caption;
        QPoint at;
    };
    // These captions are more than labels: TableName reads them back as table names for every
    // index but 1. Changing a caption or the order changes which table a button backs up.
    const Member members[] = {{"Preferences", {223, 97}}, {"Meal", {223, 131}},
                              {"History", {223, 165}},    {"Message", {223, 199}},
                              {"Summaries", {346, 98}},   {"Families", {346, 131}},
                              {"Students", {346, 165}}};
    for (int i = 1; i <= 7; ++i) {
        const Member& m = members[i - 1];
        m_backupBtn[size_t(i)] = new BevelButton(QString::fromLatin1(m.caption));
        place(m_backupBtn[size_t(i)], backupPage, m.at, {100, 22});
    }
    BevelButton1 = new BevelButton(QStringLiteral("Instructions"));
    place(BevelButton1, backupPage, {45, 212}, {108, 22});
    for (int i = 0; i < 8; ++i) {
        BevelButton* member = m_backupBtn[size_t(i)];
        member->setFocusPolicy(Qt::NoFocus);
        member->setObjectName(QStringLiteral("BackupBtn"));
        member->setProperty("index", i);
        // Over the group box, which is made before them.
        member->raise();
        // The index is captured by value, because the handler runs long after the loop variable
        // has gone.
        connect(member, &QPushButton::clicked, this, [this, i] { BackupBtn_Action(i); });
    }

    struct Restore {
        // A reference to the window's own pointer, so the loop below can both make each button and
        // store it in its member.
        BevelButton*& button;
        const char* caption;
        const char* table;
        QPoint at;
    };
    // Caption and table are kept apart here, as they differ for "Preferences" with "Prefs" and for
    // "Meals" with "Meal".
    const Restore restores[] = {
        {PrefsRestore, "Preferences", "Prefs", {230, 78}},
        {MealRestore, "Meals", "Meal", {230, 112}},
        {HistoryRestore, "History", "History", {230, 146}},
        {MessageRestore, "Message", "Message", {230, 180}},
        {SummariesRestore, "Summaries", "Summaries", {353, 79}},
        {FamiliesRestore, "Families", "Families", {353, 112}},
        {StudentsRestore, "Students", "Students", {353, 146}},
    };
    for (const Restore& r : restores) {
        r.button = new BevelButton(QString::fromLatin1(r.caption));
        r.button->setFocusPolicy(Qt::NoFocus);
        place(r.button, restorePage, r.at, {100, 22});
        // The table is fixed with the button, never read from its caption.
        const QString table = QString::fromLatin1(r.table);
        connect(r.button, &QPushButton::clicked, this,
                [this, table] { RestoreButton(table, ClearFirst->isChecked()); });
    }
    BevelButton2 = new BevelButton(QStringLiteral("Instructions"));
    BevelButton2->setFocusPolicy(Qt::NoFocus);
    place(BevelButton2, restorePage, {45, 79}, {108, 22});
    ClearFirst = new QCheckBox(QStringLiteral("Clear Table First"));
    place(ClearFirst, restorePage, {45, 180}, {146, 20});
    // Clearing first is the preset, so a restore replaces the table's rows unless the user unticks
    // this.
    ClearFirst->setChecked(true);

    connect(BevelButton1, &QPushButton::clicked, this, &BackupRestore::BevelButton1_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &BackupRestore::BevelButton2_Action);
    Event_Open();
}

void BackupRestore::Event_Open()
{
    Code::CenterStage(this);
}

void BackupRestore::Event_Close()
{
    // A restored Meal table changes the pending counts that the menus follow.
    if (KVB* store = App().RDB.get())
        store->CountMealType();
    App().MenuOn();
}

// Expects 1 to 7. The first button reads "Preferences" while its table is "Prefs"; for the others
// the caption is the name.
QString BackupRestore::TableName(qint64 index) const
{
    if (index == 1)
        return QStringLiteral("Prefs");
    return BackupBtn(int(index))->text();
}

void BackupRestore::showStatusLine()
{
    WorkingOn->show();
}

void BackupRestore::setStatus(const QString& text)
{
    WorkingOn->setText(text);
}

void BackupRestore::redraw()
{
    // Draws immediately, so a status text set during a long job is seen before the job gives
    // control back to the event loop.
    repaint();
}

void BackupRestore::setBusy(bool busy)
{
    // Showing the wheel also starts its timer, and hiding it stops the timer.
    ProgressWheel1->setVisible(busy);
}

bool BackupRestore::backupTable(const QString& table, const QString& folder)
{
    KVB* store = App().RDB.get();
    // Without an open store this counts as a failed backup, and the caller reports it.
    return store && store->BackupTablesToText(table, folder, this);
}

KVB::Restored BackupRestore::restoreTable(const QString& table, const QString& file,
                                          bool clearFirst, QString* keptAs)
{
    // A missing store gives Failed, not Refused, so that RestoreButton shows a message: after
    // Refused it stays silent.
    KVB* store = App().RDB.get();
    return store ? store->RestoreTablesFromText(table, file, clearFirst, this, keptAs)
                 : KVB::Restored::Failed;
}

// The folder is asked for once and serves the whole run. A table that fails is reported and the
// next one is still tried.
void BackupRestore::BackupBtn_Action(int index)
{
    const QString folder = Prompt::chooseFolder({});
    if (folder.isEmpty())
        return;
    // Index 0 gives the range 1 to 7, and index 3 gives 3 to 3, so one loop serves both kinds of
    // button.
    const int first = index == 0 ? 1 : index;
    const int last = index == 0 ? 7 : index;
    for (int i = first; i <= last; ++i) {
        const QString table = TableName(i);
        if (!backupTable(table, folder))
            Prompt::message(QStringLiteral("There was a problem backing up ") + table);
    }
}

// Asks for confirmation first and for the file second. The table is not touched until both are
// answered, and giving up at either point ends with a message.
void BackupRestore::RestoreButton(const QString& table, bool clearFirst)
{
    Prompt::Question q;
    q.icon = Prompt::Icon::Caution;
    q.defaultCaption = QStringLiteral("Restore Table");
    q.cancelCaption = QStringLiteral("-");
    q.explanation = QStringLiteral("If you need help with this process, please contact ") +
                    supportContact(QStringLiteral("Ostrel, %1. "), QStringLiteral("Ostrel. "));
    // Removes the status text of an earlier job before the new question is asked.
    WorkingOn->clear();
    q.message = clearFirst ? QStringLiteral("Are you sure you wish to Delete then Restore the ") +
                                 table + QStringLiteral(" Table?")
                           : QStringLiteral("Are you sure you wish to Restore the ") + table +
                                 QStringLiteral(" Table without deleting?");
    // Only the default button goes on; any other answer counts as a no.
    if (Prompt::question(q) != Prompt::Choice::Default) {
        Prompt::message(QStringLiteral("No changes were made"));
        return;
    }
    const QString file =
        Prompt::openFile({QString(), QString(), QStringLiteral("(*.txt *.text)"), QString()});
    if (file.isEmpty()) {
        Prompt::message(QStringLiteral("Process Canceled..."));
        return;
    }
    // Filled by the store when it has kept the earlier rows in a file; still empty at the end, it
    // leaves that part out of the closing message.
    QString keptAs;
    switch (restoreTable(table, file, clearFirst, &keptAs)) {
    case KVB::Restored::Done:
        break;
    case KVB::Restored::Refused:
        // The store has said why; nothing went wrong with the connection.
        return;
    case KVB::Restored::Failed:
        Prompt::message(QStringLiteral("A Fatal error occurred. Please check your connection "
                                       "information."));
        return;
    }
    // The restore kept the table's earlier rows aside; the user is told where.
    Prompt::message(QStringLiteral("Your Tables have been restored") +
                    (keptAs.isEmpty()
                         ? QString()
                         : QString(2, kCR) + QStringLiteral("The table as it was is kept in ") +
                               QDir::toNativeSeparators(keptAs)));
}

void BackupRestore::BevelButton1_Action()
{
    Prompt::message(
        QStringLiteral("This backup system will back up data from individual tables and save it "
                       "to text files with the same names as the tables. A complete backup can "
                       "be preformed or you can back up tables individually. When pressing a "
                       "backup button, you will be asked to choose a backup location. Create a "
                       "new folder if necessary so backups will be easy to locate.") +
        kCR + kCR +
        QStringLiteral("WARNING: Account photos cannot be backuped using this system. To backup "
                       "photos, use the EXPORT PHOTOS option from the utilities menu.") +
        kCR + kCR + QStringLiteral("If you would like help with this process, contact ") +
        supportContact(QStringLiteral("Ostrel at %1."), QStringLiteral("Ostrel.")));
}

void BackupRestore::BevelButton2_Action()
{
    Prompt::message(
        QStringLiteral("Text files made from this backup system can be restored one at a time "
                       "using the restore buttons in this window. Usually the only time you "
                       "would want to do this is after you have made a new data file. It is "
                       "highly recommended that you contact ") +
        supportContact(QStringLiteral("Ostrel at %1 for help."),
                       QStringLiteral("Ostrel for help.")) +
        kCR + kCR +
        QStringLiteral("NOTICE: Photos can be restored using IMPORT RECORDS from the FILE menu") +
        kCR + kCR +
        QStringLiteral("WARNING: Always make a copy of your data file before performing a "
                       "restore on a table. Previous data in the table will be lost."));
}
