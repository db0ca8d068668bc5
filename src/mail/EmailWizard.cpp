#include "mail/EmailWizard.h"

#include "app/App.h"
#include "common/Anchors.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/CurrentList.h"
#include "store/KVB.h"

#include <QApplication>
#include <QHeaderView>

namespace {
constexpr int L = Anchors::Left;
constexpr int T = Anchors::Top;
constexpr int R = Anchors::Right;
constexpr int B = Anchors::Bottom;

EmailWizard::HandedOver& handedOver()
{
    static EmailWizard::HandedOver last;
    return last;
}
} // namespace

// ---- The account windows' hand-off ---------------------------------------------------------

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

void EmailWizard::HandOff(const QString& searchType, const QList<Recipient>& recipients)
{
    handedOver() = {searchType, App().Emails, recipients};
    App().FeatureNotAvailable();
}

// ---- The window ------------------------------------------------------------------------------

EmailWizard* EmailWizard::instance()
{
    return Windows::opened<EmailWizard>();
}

EmailWizard* EmailWizard::renew()
{
    if (EmailWizard* open = Windows::find<EmailWizard>()) {
        if (!Windows::close(open))
            return nullptr;
    }
    return instance();
}

EmailWizard::EmailWizard()
    : WorkDialog(QStringLiteral("Email Wizard"), QSize(1006, 643), MinimizeMaximize)
{
    setObjectName(QStringLiteral("EmailWizard"));
    setMaximumSize(32000, 32000);
    createControls();
    Windows::add(this);
}

void EmailWizard::createControls()
{
    m_anchors = new Anchors(this, QSize(1006, 643));
    const auto place = [this](QWidget* control, const QRect& box, int edges) {
        control->setGeometry(box);
        m_anchors->add(control, edges);
    };
    const auto label = [&](const QString& text, const QRect& box, int edges) {
        auto* made = new QLabel(text, this);
        made->setTextFormat(Qt::PlainText);
        place(made, box, edges);
        return made;
    };
    const auto field = [&](const QRect& box, int edges) {
        auto* made = new QLineEdit(this);
        place(made, box, edges);
        return made;
    };
    const auto popup = [&](const QRect& box) {
        auto* made = new QComboBox(this);
        place(made, box, L | T);
        return made;
    };

    Letter = new QTextEdit(this);
    place(Letter, QRect(8, 98, 570, 489), L | T | R | B);
    LetterPop = popup(QRect(27, 14, 173, 20));
    LetterPop->addItem(QStringLiteral("Select a template"));
    EmailTo = new SortableListbox(this);
    EmailTo->setObjectName(QStringLiteral("EmailTo"));
    EmailTo->setColumnCount(3);
    EmailTo->setHeaderLabels({QString(), QString(), QString()});
    EmailTo->setRootIsDecorated(false);
    EmailTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EmailTo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(EmailTo, QRect(590, 0, 414, 444), T | R | B);
    ColumnWidths(EmailTo->header(), 414, QStringLiteral("15%,40%,45%"));
    Subject = field(QRect(86, 70, 302, 22), L | T);
    Label1 = label(QStringLiteral("Subject"), QRect(19, 71, 55, 20), L | T);
    SearchType = label(QString(), QRect(240, 7, 163, 28), L | T);
    SearchType->setFont(designFont(QStringLiteral("Helvetica"), 24));
    SpecialPOPUP1 = popup(QRect(400, 70, 174, 20));
    FontST = label(QStringLiteral("12"), QRect(540, 609, 38, 20), L | B);
    FontST->setVisible(false);
    leftM = field(QRect(86, 609, 80, 22), L | B);
    RightM = field(QRect(280, 608, 80, 22), L | B);
    StaticText1 = label(QStringLiteral("Left Adjust"), QRect(-12, 609, 88, 20), L | B);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText2 = label(QStringLiteral("Right Adjust"), QRect(180, 609, 88, 20), L | B);
    StaticText3 = label(QStringLiteral("A positive number makes margine bigger, negative adjust "
                                       "margine smaller"),
                        QRect(3, 590, 353, 20), L | B);
    StaticText3->setFont(designFont(QApplication::font().family(), 9));
    BrowseAttachment = new BevelButton(QStringLiteral("Browse Attachment"), this);
    place(BrowseAttachment, QRect(385, 609, 163, 22), L | T);
    EFAttachment = field(QRect(8, 615, 391, 22), L | B);
    EFAttachment->setEnabled(false);
    toSend = label(QString(), QRect(524, 3, 50, 20), L | T);
    Label4 = label(QStringLiteral("To Send:"), QRect(438, 3, 74, 20), L | T);
    AddField = popup(QRect(398, 46, 177, 20));
    AddField->addItem(QStringLiteral("Select field to add"));
    PictureButton1 = new EHPictureButton(this);
    place(PictureButton1, QRect(4, 70, 19, 19), L | B);
    tabOrder({LetterPop, EmailTo, Subject, Letter, AddField, SpecialPOPUP1, leftM, RightM});

    // Attaching a file belongs to the sending, which is not built yet.
    connect(BrowseAttachment, &QPushButton::clicked, this, [] { App().FeatureNotAvailable(); });
}

void EmailWizard::Event_Open()
{
    class App& app = App();
    Code::CenterStage(this);
    if (!app.RDB || !app.RDB->DBLoadLetterPop(LetterPop))
        Prompt::message(QStringLiteral("Couldn't load letters."));
    if (app.Emails) {
        for (QWidget* control : std::initializer_list<QWidget*>{StaticText3, StaticText2,
                                                                StaticText1, leftM, RightM, FontST})
            control->setVisible(false);
        BrowseAttachment->setVisible(true);
        EFAttachment->setVisible(true);
        // The editor takes the room of the margin fields.
        m_anchors->resize(Letter, Letter->width(), Letter->height() + 515 - 489);
    } else {
        for (QWidget* control :
             std::initializer_list<QWidget*>{BrowseAttachment, EFAttachment, SpecialPOPUP1})
            control->setVisible(false);
        if (!app.EmailFromDataWnd)
            DisplayLetterPeople();
        setWindowTitle(QStringLiteral("Letter Writer"));
    }
    CountRecipients();
}

void EmailWizard::BuildAddField()
{
    static const QStringList students = {
        "Address", "Ala_Carte", "Balance", "Breakfasts",      "City",    "Deposit_Total",
        "First",   "ID",        "Last",    "Lunches",         "Milks",   "Note",
        "Phone",   "Snacks",    "State",   "Status",          "Teacher", "Track",
        "Zip",     "FamilyID",  "email",   "ApplicationDate", "PIN",     "KZP Link"};
    static const QStringList families = {"Address",  "Balance", "City",      "First",   "FamilyID",
                                         "Last",     "Phone",   "Note",      "State",   "Email",
                                         "Students", "Zip",     "FamilyPIN", "KZP Link"};
    AddField->clear();
    AddField->addItem(QStringLiteral("Select Field To Add..."));
    AddField->addItems(SearchType->text() == QLatin1String("Students") ? students : families);
    AddField->setCurrentIndex(0);
}

void EmailWizard::DisplayLetterPeople()
{
    EmailTo->DeleteAllRows();
    const SortableListbox* list = CurrentList::table();
    const qint64 rows = list ? list->ListCount() : 0;
    for (qint64 row = 0; row < rows; ++row)
        AddRecipient({list->Cell(row, 0),
                      list->Cell(row, 2) + QLatin1Char(' ') + list->Cell(row, 1), QString()});
}

void EmailWizard::AddRecipient(const Recipient& recipient)
{
    EmailTo->AddRow({recipient.id, recipient.name, recipient.address});
}

void EmailWizard::CountRecipients()
{
    toSend->setText(QString::number(EmailTo->ListCount()));
}
