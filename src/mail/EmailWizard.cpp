#include "mail/EmailWizard.h"

#include "app/App.h"
#include "app/Menu.h"
#include "common/Anchors.h"
#include "common/ColumnShares.h"
#include "common/Dates.h"
#include "common/FieldEvents.h"
#include "common/HTMLBodyViewer.h"
#include "common/Keyboard.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/SavedText.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "lists/Lists.h"
#include "mail/LetterMerge.h"
#include "mail/UploadCURL.h"
#include "store/KVB.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

constexpr int kDesignWidth = 1006;
constexpr int kDesignHeight = 643;

KVB& store()
{
    return *App().RDB;
}

EmailWizard::HandedOver& handedOver()
{
    static EmailWizard::HandedOver last;
    return last;
}

QString nameOf(const QString& first, const QString& last)
{
    return first + QLatin1Char(' ') + last;
}

} // namespace

// ---- Entries ------------------------------------------------------------------------------

const EmailWizard::HandedOver& EmailWizard::LastHandOff()
{
    return handedOver();
}

bool EmailWizard::safeAddress(const QString& address)
{
    for (const QChar c : address) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(',') ||
            c == QLatin1Char(';'))
            return false;
    }
    return true;
}

bool EmailWizard::oneAddress(const QString& address)
{
    if (address.count(QLatin1Char('@')) != 1)
        return false;
    for (const QChar c : address) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

EmailWizard* EmailWizard::find()
{
    return Windows::find<EmailWizard>();
}

EmailWizard* EmailWizard::instance()
{
    if (EmailWizard* open = find())
        return open;
    return new EmailWizard;
}

void EmailWizard::HandOff(const QString& searchType, const QList<Recipient>& recipients)
{
    class App& app = App();
    const bool email = app.Emails;
    if (!email)
        app.EmailFromDataWnd = false;
    const bool existed = find() != nullptr;
    EmailWizard* w = instance();
    if (existed)
        w->applyMode(email);
    w->SearchType->setText(searchType);
    // The caller's rows are the list, for letters as the window's own opening reads it.
    w->EmailTo->clear();
    w->addRows(recipients);
    w->BuildAddField();
    w->setToSend();
    w->show();
    w->raise();
    w->activateWindow();
    handedOver() = {searchType, email, recipients};
}

QList<EmailWizard::Recipient> EmailWizard::listEmailRows(const QString& id, const QString& name,
                                                         const QString& emailText)
{
    const QString pair = QStringLiteral("*|*");
    QStringList addresses;
    if (emailText.contains(QLatin1Char(','))) {
        // Each part, and each address of a family pair inside it, without blanks.
        for (const QString& part : emailText.split(QLatin1Char(','))) {
            for (QString address : part.split(pair))
                addresses << address.remove(QLatin1Char(' '));
        }
    } else {
        const QStringList both = emailText.split(pair);
        addresses << both.at(0) << both.value(1);
    }
    QList<Recipient> rows;
    for (const QString& address : addresses) {
        // Only what is one address goes on: nothing that could add a recipient or a command
        // to the mail, and no empty recipient.
        if (oneAddress(address))
            rows.append({id, name, address});
    }
    return rows;
}

QList<EmailWizard::Recipient> EmailWizard::studentEmailRows(const QString& id, const QString& name,
                                                            const QString& emailText)
{
    QList<Recipient> rows;
    if (emailText.isEmpty())
        return rows;
    for (const QString& part : emailText.split(QLatin1Char(',')))
        rows.append({id, name, part});
    return rows;
}

QList<EmailWizard::Recipient> EmailWizard::familyEmailRows(const QString& id, const QString& name,
                                                           const QString& first,
                                                           const QString& second)
{
    QList<Recipient> rows;
    for (const QString& address : {first, second}) {
        if (address.size() > 7 && safeAddress(address))
            rows.append({id, name, address});
    }
    return rows;
}

void EmailWizard::FromList(bool email)
{
    class App& app = App();
    if (!Windows::close(find()))
        return;
    Lists* lists = Windows::find<Lists>();
    SortableListbox* table = CurrentList::table();
    const QString searchType = lists ? lists->SearchType->text() : QStringLiteral("Students");
    QList<Recipient> rows;
    if (table) {
        for (qint64 r = 0; r < table->ListCount(); ++r) {
            const QString name = nameOf(table->Cell(r, 2), table->Cell(r, 1));
            if (email)
                rows += listEmailRows(table->Cell(r, 0), name, table->Cell(r, 15));
            else
                rows.append({table->Cell(r, 0), name, QString()});
        }
    }
    app.Emails = email;
    HandOff(searchType, rows);
}

void EmailWizard::AccountHandOff(const QString& searchType, bool email,
                                 const QList<Recipient>& rows, const QString& subject)
{
    class App& app = App();
    if (app.WindowOpening)
        return;
    if (!email)
        app.EmailFromDataWnd = true;
    app.Emails = email;
    const bool existed = find() != nullptr;
    EmailWizard* w = instance();
    if (existed)
        w->applyMode(email);
    w->StepLetter->show();
    w->SearchType->setText(searchType);
    w->addRows(rows);
    w->setToSend();
    handedOver() = {searchType, email, rows};
    if (store().DBGetLetter(subject)) {
        w->StuffLetter();
        w->Save->show();
        w->TurnOnEmail();
    } else {
        Prompt::message(QStringLiteral("Could not retrieve letter."));
        w->Clear();
    }
    w->BuildAddField();
    // A hidden window (the launcher hides it between tasks) comes back with its new rows.
    w->show();
    w->raise();
}

void EmailWizard::NoTemplateChosen()
{
    if (App().WindowOpening)
        return;
    EmailWizard* w = instance();
    w->StepLetter->hide();
    w->BuildAddField();
    w->show();
    w->raise();
}

// ---- The window ---------------------------------------------------------------------------

EmailWizard::EmailWizard() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EmailWizard"));
    setWindowTitle(QStringLiteral("Email Wizard"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
    Windows::add(this);
    show();
    Event_Open();
}

EmailWizard::~EmailWizard()
{
    // A send still running ends with the window; its outcome reaches nobody.
    if (d)
        d->disconnect(this);
}

void EmailWizard::CreateControls()
{
    using A = Anchors;
    QMenuBar* bar = Menu::create(this);
    const int top = bar->sizeHint().height();
    resize(kDesignWidth, kDesignHeight + top);
    bar->setGeometry(0, 0, kDesignWidth, top);
    m_anchors = new Anchors(this, size());
    m_anchors->add(bar, A::Left | A::Top | A::Right);

    const QFont system = QApplication::font();
    const auto place = [this, top](QWidget* control, const char* name, QRect at, int edges) {
        control->setObjectName(QLatin1String(name));
        control->setGeometry(at.translated(0, top));
        m_anchors->add(control, edges);
    };
    const auto label = [&](QLabel*& target, const char* name, QRect at, int edges,
                           const QString& text, Qt::Alignment align = Qt::AlignLeft) {
        target = new QLabel(text, this);
        target->setAlignment(align | Qt::AlignVCenter);
        place(target, name, at, edges);
    };
    const auto button = [&](BevelButton*& target, const char* name, QRect at, int edges,
                            const QString& caption, bool shown, bool focus = false) {
        target = new BevelButton(caption, this);
        target->setFocusPolicy(focus ? Qt::StrongFocus : Qt::NoFocus);
        target->setVisible(shown);
        place(target, name, at, edges);
    };
    const auto field = [&](QLineEdit*& target, const char* name, QRect at, int edges) {
        target = new QLineEdit(this);
        place(target, name, at, edges);
    };
    const int LT = A::Left | A::Top, RB = A::Right | A::Bottom, LB = A::Left | A::Bottom;

    Letter = new QTextEdit(this);
    Letter->setAcceptRichText(false);
    Letter->setTabChangesFocus(true);
    place(Letter, "Letter", {8, 98, 570, 489}, LT | A::Right | A::Bottom);
    LetterPop = new QComboBox(this);
    LetterPop->addItem(QStringLiteral("Select a template"));
    place(LetterPop, "LetterPop", {27, 14, 173, 20}, LT);
    button(Save, "Save", {26, 40, 100, 24}, LT, QStringLiteral("Save"), true);
    button(Clealrl, "Clealrl", {130, 40, 69, 24}, LT, QStringLiteral("Clear"), true);
    button(SendEmail, "SendEmail", {889, 566, 114, 21}, RB, QStringLiteral("Send All Emails"),
           false);
    button(StepLetter, "StepLetter", {888, 484, 114, 21}, RB, QStringLiteral("Step"), false);
    button(TestPrint, "TestPrint", {888, 458, 114, 21}, RB, QStringLiteral("View Sample"), false);
    EmailTo = new QTreeWidget(this);
    place(EmailTo, "EmailTo", {590, 0, 414, 444}, A::Top | A::Right | A::Bottom);
    Subject = new QLineEdit(this);
    place(Subject, "Subject", {86, 70, 302, 22}, LT);
    label(Label1, "Label1", {19, 71, 55, 20}, LT, QStringLiteral("Subject"), Qt::AlignRight);
    logfile = new QTextEdit(this);
    logfile->setReadOnly(true);
    logfile->setFont(designFont(QStringLiteral("Helvetica"), 12));
    place(logfile, "logfile", {590, 448, 295, 188}, RB);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    place(ProgressBar1, "ProgressBar1", {904, 436, 98, 17}, RB);
    label(SearchType, "SearchType", {240, 7, 163, 28}, LT, QString());
    SearchType->setFont(designFont(QStringLiteral("Helvetica"), 24));
    button(SendQTY, "SendQTY", {888, 537, 114, 22}, RB, QStringLiteral("Remove Emails"), true,
           true);
    button(BtnSaveLog, "BtnSaveLog", {888, 616, 114, 22}, RB, QStringLiteral("Save Log"), true,
           true);
    SpecialPOPUP1 = new QComboBox(this);
    place(SpecialPOPUP1, "SpecialPOPUP1", {400, 70, 174, 20}, LT);
    button(ViewHTML, "ViewHTML", {888, 510, 114, 22}, RB, QStringLiteral("View as HTML"), false,
           true);
    label(FontST, "FontST", {540, 609, 38, 20}, LB, QStringLiteral("12"));
    FontST->hide();
    field(leftM, "leftM", {86, 609, 80, 22}, LB);
    field(RightM, "RightM", {280, 608, 80, 22}, LB);
    label(StaticText1, "StaticText1", {-12, 609, 88, 20}, LB, QStringLiteral("Left Adjust"),
          Qt::AlignRight);
    label(StaticText2, "StaticText2", {180, 609, 88, 20}, LB, QStringLiteral("Right Adjust"),
          Qt::AlignRight);
    label(StaticText3, "StaticText3", {3, 590, 353, 20}, LB,
          QStringLiteral("A positive number makes margine bigger, negative adjust margine "
                         "smaller"));
    StaticText3->setFont(designFont(system.family(), 9));
    button(Print, "Print", {1014, 566, 98, 23}, RB, QStringLiteral("Print Letters"), true);
    button(BrowseAttachment, "BrowseAttachment", {385, 609, 163, 22}, LT,
           QStringLiteral("Browse Attachment"), true, true);
    field(EFAttachment, "EFAttachment", {8, 615, 391, 22}, LB);
    EFAttachment->setEnabled(false);
    EFAttachment->setAlignment(Qt::AlignRight);
    label(toSend, "toSend", {524, 3, 50, 20}, LT, QString());
    label(Sent, "Sent", {524, 24, 50, 23}, LT, QString());
    label(Label4, "Label4", {438, 3, 74, 20}, LT, QStringLiteral("To Send:"), Qt::AlignRight);
    label(Label5, "Label5", {438, 24, 74, 23}, LT, QStringLiteral("Sent:"), Qt::AlignRight);
    AddField = new QComboBox(this);
    AddField->addItem(QStringLiteral("Select field to add"));
    place(AddField, "AddField", {398, 46, 177, 20}, LT);
    button(RemoveTemplate, "RemoveTemplate", {257, 40, 131, 24}, LT,
           QStringLiteral("Remove Template"), false);
    field(LetterID, "LetterID", {211, 11, 80, 22}, LT);
    LetterID->setReadOnly(true);
    LetterID->hide();
    PictureButton1 = new EHPictureButton(this);
    place(PictureButton1, "PictureButton1", {4, 70, 19, 19}, LB);
    button(SendNext, "SendNext", {888, 590, 73, 21}, RB, QStringLiteral("Send Next"), false);
    field(NextQty, "NextQty", {966, 589, 36, 22}, LT);
    NextQty->setText(QStringLiteral("7"));
    NextQty->hide();

    for (QLabel* l : findChildren<QLabel*>())
        l->setAutoFillBackground(true);
    const QString sendHelp = QStringLiteral(
        "SEND EMAILS attempts to send the quantity in the quantity button. If no quantity is "
        "set, all emails will be attempted.");
    SendEmail->setToolTip(sendHelp);
    SendNext->setToolTip(sendHelp);
    StepLetter->setToolTip(QStringLiteral("STEP allows you to step through the list to see how "
                                          "the merging data looks."));
    TestPrint->setToolTip(QStringLiteral("View Sample allows you to view how the email will be "
                                         "viewed by reciepant.\r\n\r\nNo email is actually sent "
                                         "with this option"));
    SendQTY->setToolTip(QStringLiteral(
        "Some email servers are set to limit the number of emails that can be sent at once. "
        "Choose the quantity that suites you needs and each time you press SEND EMAILS, that "
        "quantity will be attempted."));
    BtnSaveLog->setToolTip(QStringLiteral("To save a text file of all activity listed in the "
                                          "log to the left, press this button."));
    Print->setToolTip(QStringLiteral(
        "If no names are highlighted in the list above all letters will be printed. If "
        "individual names are highlighted above then only those letters will be printed."));

    // Tab goes from the subject to the letter, then to the merge-field menu.
    setTabOrder(LetterPop, Save);
    setTabOrder(Subject, Letter);
    setTabOrder(Letter, AddField);

    // The recipient list: three columns in shares of its width; addresses edited in place.
    EmailTo->setColumnCount(3);
    EmailTo->setHeaderLabels({QString(), QString(), QString()});
    ColumnShares::fitContents(EmailTo);
    EmailTo->setRootIsDecorated(false);
    EmailTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EmailTo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EmailTo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EmailTo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EmailTo->viewport()->installEventFilter(this);

    // The opening handlers of the controls.
    QFont helvetica = Letter->font();
    helvetica.setFamily(QStringLiteral("Helvetica"));
    helvetica.setPointSize(FontST->text().toInt());
    Letter->setFont(helvetica);
    for (const char* row :
         {"Add Special", "Start Italics", "End Italics", "Start Bold", "End Bold"})
        SpecialPOPUP1->addItem(QLatin1String(row));
    SpecialPOPUP1->setCurrentIndex(0);
    store().DBLoadLetterPop(LetterPop);

    FieldEvents::onKeyDown(Letter, [this](const QString&) {
        TurnOffEmail();
        return false;
    });
    FieldEvents::onKeyDown(Subject, [this](const QString&) {
        TurnOffEmail();
        return false;
    });
    connect(LetterPop, &QComboBox::currentIndexChanged, this, &EmailWizard::LetterPop_Change);
    connect(Save, &QPushButton::clicked, this, &EmailWizard::Save_Action);
    connect(Clealrl, &QPushButton::clicked, this, &EmailWizard::Clealrl_Action);
    connect(SendEmail, &QPushButton::clicked, this, &EmailWizard::SendEmail_Action);
    connect(StepLetter, &QPushButton::clicked, this, &EmailWizard::StepLetter_Action);
    connect(TestPrint, &QPushButton::clicked, this, &EmailWizard::TestPrint_Action);
    FieldEvents::onDoubleClick(EmailTo, [this](int) { EmailTo_DoubleClick(); });
    connect(EmailTo, &QTreeWidget::itemSelectionChanged, this, &EmailWizard::EmailTo_Change);
    connect(logfile, &QTextEdit::textChanged, this, &EmailWizard::setToSend);
    connect(SendQTY, &QPushButton::clicked, this, &EmailWizard::SendQTY_Action);
    connect(BtnSaveLog, &QPushButton::clicked, this, &EmailWizard::BtnSaveLog_Action);
    connect(SpecialPOPUP1, &QComboBox::currentIndexChanged, this,
            &EmailWizard::SpecialPOPUP1_Change);
    connect(ViewHTML, &QPushButton::clicked, this, &EmailWizard::ViewHTML_Action);
    connect(Print, &QPushButton::clicked, this, &EmailWizard::Print_Action);
    connect(BrowseAttachment, &QPushButton::clicked, this, &EmailWizard::BrowseAttachment_Action);
    connect(AddField, &QComboBox::currentIndexChanged, this, &EmailWizard::AddField_Change);
    connect(RemoveTemplate, &QPushButton::clicked, this, &EmailWizard::RemoveTemplate_Action);
    connect(LetterID, &QLineEdit::textChanged, this, &EmailWizard::LetterID_TextChange);
    connect(SendNext, &QPushButton::clicked, this, &EmailWizard::SendNext_Action);
}

void EmailWizard::Event_Open()
{
    Code::CenterStage(this);
    // A data file without letters yet is no failure: the menu just stays empty.
    bool readFailed = false;
    if (!store().DBLoadLetterPop(LetterPop, &readFailed) && readFailed)
        Prompt::message(QStringLiteral("Couldn't load letters."));
    m_email = App().Emails;
    applyMode(m_email);
    Print->hide();
    setToSend();
}

void EmailWizard::applyMode(bool email)
{
    const bool changed = email != m_email;
    m_email = email;
    for (QWidget* margin : {static_cast<QWidget*>(StaticText3), static_cast<QWidget*>(StaticText2),
                            static_cast<QWidget*>(StaticText1), static_cast<QWidget*>(leftM),
                            static_cast<QWidget*>(RightM)})
        margin->setVisible(!email);
    BrowseAttachment->setVisible(email);
    EFAttachment->setVisible(email);
    SpecialPOPUP1->setVisible(email);
    m_anchors->setDesignHeight(Letter, email ? 515 : 489);

    // The buttons of the other mode wait beyond the right edge.
    const int column = BtnSaveLog->x();
    m_anchors->move(SendQTY, email ? column : column + 400, SendQTY->y());
    m_anchors->move(ViewHTML, email ? column : column + 400, ViewHTML->y());
    m_anchors->move(Print, email ? column + 400 : column, Print->y());
    setWindowTitle(email ? QStringLiteral("Email Wizard") : QStringLiteral("Letter Writer"));
    if (!email && !App().EmailFromDataWnd)
        DisplayLetterPeople();
    // A loaded template keeps its buttons, those of the new mode.
    if (changed) {
        TurnOffEmail();
        if (!LetterID->text().isEmpty())
            TurnOnEmail();
    }
}

void EmailWizard::TurnOffEmail()
{
    for (QWidget* control : {static_cast<QWidget*>(TestPrint), static_cast<QWidget*>(StepLetter),
                             static_cast<QWidget*>(SendEmail), static_cast<QWidget*>(SendQTY),
                             static_cast<QWidget*>(ViewHTML), static_cast<QWidget*>(SendNext),
                             static_cast<QWidget*>(NextQty), static_cast<QWidget*>(Print)})
        control->hide();
}

void EmailWizard::TurnOnEmail()
{
    if (App().Emails) {
        for (QWidget* control :
             {static_cast<QWidget*>(TestPrint), static_cast<QWidget*>(StepLetter),
              static_cast<QWidget*>(SendEmail), static_cast<QWidget*>(ViewHTML),
              static_cast<QWidget*>(SendQTY), static_cast<QWidget*>(SendNext),
              static_cast<QWidget*>(NextQty)})
            control->show();
    } else {
        Print->show();
        StepLetter->show();
    }
}

QString EmailWizard::letterText() const
{
    return Letter->toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

void EmailWizard::setLetterText(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Letter->setPlainText(plain);
}

// ---- Recipients ---------------------------------------------------------------------------

void EmailWizard::addRows(const QList<Recipient>& rows)
{
    QList<QTreeWidgetItem*> items;
    for (const Recipient& row : rows) {
        auto* item = new QTreeWidgetItem({row.id, row.name, row.address});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, Qt::UserRole, m_nextSerial++);
        items << item;
    }
    EmailTo->addTopLevelItems(items);
}

void EmailWizard::setToSend()
{
    toSend->setText(QString::number(EmailTo->topLevelItemCount()));
}

void EmailWizard::DisplayLetterPeople()
{
    EmailTo->clear();
    const SortableListbox* table = CurrentList::table();
    if (!table)
        return;
    QList<Recipient> rows;
    for (qint64 r = 0; r < table->ListCount(); ++r)
        rows.append({table->Cell(r, 0), nameOf(table->Cell(r, 2), table->Cell(r, 1)), QString()});
    addRows(rows);
}

bool EmailWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EmailTo->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click on an address opens it for editing and leaves the selection alone.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = EmailTo->indexAt(at);
        if (index.isValid() && index.column() == 2) {
            EmailTo->editItem(EmailTo->topLevelItem(index.row()), 2);
            return true;
        }
    }
    if (watched == EmailTo->viewport() && event->type() == QEvent::Resize)
        ColumnWidths(EmailTo->header(), EmailTo->viewport()->width(),
                     QStringLiteral("15%,40%,45%"));
    return QWidget::eventFilter(watched, event);
}

void EmailWizard::EmailTo_Change()
{
    setToSend();
}

void EmailWizard::EmailTo_DoubleClick()
{
    if (!Keyboard::ShiftDown())
        return;
    const QList<QTreeWidgetItem*> selected = EmailTo->selectedItems();
    if (selected.isEmpty()) {
        Prompt::beep();
        return;
    }
    QTreeWidgetItem* first = selected.first();
    for (QTreeWidgetItem* item : selected) {
        if (EmailTo->indexOfTopLevelItem(item) < EmailTo->indexOfTopLevelItem(first))
            first = item;
    }
    addLog(QStringLiteral("Removed: ") + first->text(1));
    delete first;
    setToSend();
}

void EmailWizard::SendQTY_Action()
{
    for (int r = EmailTo->topLevelItemCount() - 1; r >= 0; --r) {
        if (EmailTo->topLevelItem(r)->isSelected())
            delete EmailTo->takeTopLevelItem(r);
    }
    setToSend();
}

// ---- The log ------------------------------------------------------------------------------

void EmailWizard::addLog(const QString& entry)
{
    m_log = entry + QLatin1Char('\r') + m_log;
    logfile->setPlainText(QString(m_log).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    logfile->repaint();
}

void EmailWizard::BtnSaveLog_Action()
{
    addLog(QStringLiteral("Email Log From: ") +
           QLocale::system().toString(Dates::today(), QLocale::LongFormat) + QLatin1Char('\r'));
    Prompt::FileRequest request;
    request.caption = QStringLiteral("Save Log");
    request.suggestedName = QStringLiteral("Email Log.txt");
    const QString path = Prompt::saveFile(request);
    if (path.isEmpty())
        return;
    // The log names the families written to: its owner's alone.
    QFile file(path);
    const QByteArray bytes = (m_log + QStringLiteral("\r\n")).toUtf8();
    if (!SavedText::openOwnerOnly(file, QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        Prompt::message(QStringLiteral("The log could not be saved to ") + path +
                            QStringLiteral(": ") + file.errorString(),
                        Prompt::Icon::Caution);
    }
}

// ---- Body formatting ----------------------------------------------------------------------

void EmailWizard::SpecialPOPUP1_Change()
{
    if (SpecialPOPUP1->currentIndex() > 0) {
        static const QHash<QString, QString> markers{{"Start Italics", "<i>"},
                                                     {"End Italics", "</i>"},
                                                     {"Start Bold", "<b>"},
                                                     {"End Bold", "</b>"}};
        Letter->insertPlainText(markers.value(SpecialPOPUP1->currentText()));
    }
    QSignalBlocker quiet(SpecialPOPUP1);
    SpecialPOPUP1->setCurrentIndex(0);
}

void EmailWizard::ViewHTML_Action()
{
    HTMLBodyViewer* viewer = HTMLBodyViewer::instance();
    const QString shown = letterText();
    viewer->HTMLViewer1->LoadPage(!m_merge.merged.isNull() && shown == m_merge.merged
                                      ? LetterMerge::htmlBody(m_merge.templateText, m_merge.fields)
                                      : LetterMerge::MakeHTML(shown));
    viewer->show();
    viewer->raise();
}

// ---- Merge fields -------------------------------------------------------------------------

void EmailWizard::BuildAddField()
{
    QSignalBlocker quiet(AddField);
    AddField->clear();
    AddField->addItem(QStringLiteral("Select Field To Add..."));
    AddField->addItems(LetterMerge::menuFields(SearchType->text() == QLatin1String("Students")));
    AddField->setCurrentIndex(0);
}

void EmailWizard::AddField_Change()
{
    if (AddField->currentText() == QLatin1String("KZP Link")) {
        Letter->insertPlainText(AddKZPlink());
        return;
    }
    if (AddField->currentIndex() > 0)
        Letter->insertPlainText(QLatin1Char('<') + AddField->currentText() + QLatin1Char('>'));
    QSignalBlocker quiet(AddField);
    AddField->setCurrentIndex(0);
}

QString EmailWizard::AddKZPlink() const
{
    const class App& app = App();
    return LetterMerge::KZPLink(app.KZPURL, app.KZPName);
}

void EmailWizard::processREGX(const QString& field, const QString& value)
{
    setLetterText(LetterMerge::merge(letterText(), {{field, value}}));
}

bool EmailWizard::ReplaceFields()
{
    const class App& app = App();
    const bool students = SearchType->text() == QLatin1String("Students");
    const QList<LetterMerge::Field> fields =
        students ? LetterMerge::studentFields(app) : LetterMerge::familyFields(app);
    const QString templateText = letterText();
    setLetterText(LetterMerge::merge(templateText, fields));
    m_merge = {templateText, fields, letterText()};
    Letter->repaint();
    return true;
}

bool EmailWizard::loadRecipient(int row)
{
    class App& app = App();
    const QString id = EmailTo->topLevelItem(row)->text(0);
    if (SearchType->text() == QLatin1String("Students")) {
        // Emptied first: a missing account must not leave the last one's values to merge.
        app.ID.clear();
        store().GetSingleRecord(id);
        if (app.ID.isEmpty())
            return false;
        // Each student's own latest application, not the one opened last anywhere.
        const QStringList latest = store().ApplicationLatestDateMethod(app.ID);
        app.ApplicationDate = latest.value(0);
        app.ApplicationMethod = latest.value(1);
        return true;
    }
    app.FamID.clear();
    store().FamilyGet(id);
    return !app.FamID.isEmpty();
}
