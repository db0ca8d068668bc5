#include "lists/PINGenerator.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "common/QZM.h"
#include "common/Windows.h"
#include "lists/Lists.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

const QString kFamilies = QStringLiteral("Families");

QRandomGenerator* g_randomSource = nullptr;

// The List Wizard's list: the open List Wizard's, or none.
Lists* listWizard()
{
    return Windows::find<Lists>();
}

// The integer part of the number a text begins with (0 when it begins with none).
qint64 numericValue(const QString& text)
{
    return Money::clampedRead(text);
}

// A present PIN counts as assigned when the number it begins with is not 0.
bool assigned(const QString& pin)
{
    return Money::readNumber(pin) != 0;
}

} // namespace

void PINGenerator::open(QWidget* parent)
{
    PINGenerator window(parent);
    Prompt::runModal(&window);
}

PINGenerator::PINGenerator(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("PINGenerator"));
    setWindowTitle(QStringLiteral("PIN Generator"));
    resize(500, 234);
    setMinimumSize(64, 64);

    GroupBox2 = new QGroupBox(QStringLiteral("PIN Size"), this);
    GroupBox2->setGeometry(259, 21, 212, 105);
    PIN4 = new QRadioButton(QStringLiteral("4-Digit PIN"), GroupBox2);
    PIN4->move(275 - 259, 49 - 21);
    PIN4->setChecked(true);
    PIN5 = new QRadioButton(QStringLiteral("5-digit PIN"), GroupBox2);
    PIN5->move(275 - 259, 81 - 21);
    PINReplace = new QCheckBox(QStringLiteral("Replace previously assigned PINs"), this);
    PINReplace->move(19, 127);
    PINReplace->setToolTip(QStringLiteral("Checking this box will replace any previously "
                                          "assigned PIN to accounts."));
    Generate = new QPushButton(QStringLiteral("Generate PINs"), this);
    Generate->setGeometry(287, 194, 156, 20);
    Generate->setAutoDefault(false);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setGeometry(142, 194, 121, 20);
    Cancel->setAutoDefault(false);
    PINCommon = new QCheckBox(QStringLiteral("Assign all family members the same PIN"), this);
    PINCommon->move(19, 81);
    Label1 = new QLabel(QStringLiteral("Working With"), this);
    Label1->move(24, 23);
    WorkWhich = new QLabel(this);
    WorkWhich->setGeometry(21, 49, 200, 26);
    WorkWhich->setFont(designFont(font().family(), 18));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(287, 153, 156, 20);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setGeometry(10, 206, 19, 19);
    for (QWidget* control : std::initializer_list<QWidget*>{PINReplace, PINCommon, Label1})
        control->adjustSize();
    // The family box shares its line with "5-digit PIN": it ends before the size box, its
    // caption set smaller where the font would run it on over the radio button.
    const int room = GroupBox2->x() - PINCommon->x() - 4;
    for (QFont small = PINCommon->font();
         PINCommon->sizeHint().width() > room && small.pointSizeF() > 6;) {
        small.setPointSizeF(small.pointSizeF() - 0.5);
        PINCommon->setFont(small);
    }
    PINCommon->resize(std::min(PINCommon->sizeHint().width(), room),
                      PINCommon->sizeHint().height());

    connect(Generate, &QPushButton::clicked, this, &PINGenerator::Generate_Action);
    connect(Cancel, &QPushButton::clicked, this, &PINGenerator::Cancel_Action);
    WorkWhich_Open();
    Event_Open();
}

void PINGenerator::Event_Open()
{
    Code::CenterStage(this);
}

void PINGenerator::WorkWhich_Open()
{
    const Lists* lists = listWizard();
    const bool families = lists && lists->SearchType->text() == kFamilies;
    WorkWhich->setText(families ? kFamilies : QStringLiteral("Students"));
    PINCommon->setVisible(families);
}

void PINGenerator::Cancel_Action()
{
    close();
}

namespace {
// A value below `range`, every one as likely, from the 32-bit values `next` draws.
template <class Next> quint32 below(quint32 range, Next next)
{
    if (range <= 1)
        return 0;
    // The largest multiple of range that 32 bits hold: values from it on are drawn again.
    const quint64 span = quint64(std::numeric_limits<quint32>::max()) + 1;
    const quint64 limit = span - span % range;
    quint64 value = next();
    while (value >= limit)
        value = next();
    return quint32(value % range);
}

// The system's secure source, read a block at a time: each read of it is a call into the
// system, which costs more than the PIN it gives.
quint32 nextSystemValue()
{
    thread_local std::array<quint32, 256> block;
    thread_local size_t used = block.size();
    if (used == block.size()) {
        QRandomGenerator::system()->fillRange(block.data(), qsizetype(block.size()));
        used = 0;
    }
    return block[used++];
}
} // namespace

quint32 PINGenerator::uniformBelow(QRandomGenerator& source, quint32 range)
{
    return below(range, [&source] { return source.generate(); });
}

QString PINGenerator::DrawPIN(bool fourDigits)
{
    const quint32 lowest = fourDigits ? 1000 : 10000;
    const quint32 range = fourDigits ? 9000 : 90000;
    if (g_randomSource)
        return QString::number(lowest + uniformBelow(*g_randomSource, range));
    return QString::number(lowest + below(range, nextSystemValue));
}

void PINGenerator::setRandomSource(QRandomGenerator* source)
{
    g_randomSource = source;
}

void PINGenerator::Generate_Action()
{
    PIN4digit = PIN4->isChecked();
    FamilySame = PINCommon->isChecked();
    RewritePIN = PINReplace->isChecked();

    KVB& store = *App().RDB;
    const Lists* lists = listWizard();
    const bool families = lists && lists->SearchType->text() == kFamilies;
    QStringList ids;
    if (lists) {
        ids.reserve(int(lists->STable->ListCount()));
        for (qint64 row = 0; row < lists->STable->ListCount(); ++row)
            ids << lists->STable->Cell(row, 0);
    }
    const qint64 count = ids.size();
    ProgressBar1->setMaximum(int(std::max<qint64>(count - 1, 0)));
    ProgressBar1->show();

    // Each row's PIN test and member list come from that row's own account, read up front;
    // an account the store no longer holds gets nothing. Replacing every student's PIN tests
    // nothing: the write itself finds the account, or finds it gone.
    const bool readFirst = families || !RewritePIN;
    std::optional<QHash<QString, KVB::PinHolder>> held;
    if (count > 0 && readFirst)
        held = store.PINHolders(families, ids);

    // The writes are grouped in transactions, committed before any message and at the end,
    // so what was written stays written whatever happens next.
    std::optional<StoreTransaction> batch;
    bool stopped = false;
    const auto settle = [&] {
        if (batch && !batch->commit()) {
            store.CheckError(QStringLiteral("Generate PINs"), 1);
            stopped = true;
        }
        batch.reset();
    };
    const auto tell = [&](const QString& text) {
        settle();
        Prompt::message(text);
    };
    QStringList vanished;
    for (qint64 i = 0; (held || !readFirst) && !stopped && i < count; ++i) {
        // The bar is 156 pixels wide: it is moved when it moves a pixel, not for every row (a
        // visible move redraws it at once, which would take longer than the row itself).
        if (i * 200 / std::max<qint64>(count, 1) != (i - 1) * 200 / std::max<qint64>(count, 1))
            ProgressBar1->setValue(int(i));
        if (!batch)
            batch.emplace(store.RBData.get(), QStringLiteral("GeneratePINs"));
        const QString pin = DrawPIN(PIN4digit);
        const QString& id = ids.at(i);
        if (!readFirst) {
            const KVB::RowChange written = store.PINSetStudent(id, pin);
            if (written == KVB::RowChange::Missing)
                vanished << id;
            else if (written == KVB::RowChange::Failed)
                tell(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
            continue;
        }
        const auto account = held->find(id);
        if (account == held->end()) {
            vanished << id;
            continue;
        }
        if (!families) {
            if (!RewritePIN && assigned(account->pin))
                continue;
            if (store.PINUpdateStudent(id, pin))
                account->pin = pin;
            else
                tell((RewritePIN ? QStringLiteral("Failed to update PIN for StudentPIN: ")
                                 : QStringLiteral("Failed to update PIN for Student: ")) +
                     id);
            continue;
        }
        if (RewritePIN || !assigned(account->pin)) {
            if (store.PINUpdateFamily(id, pin))
                account->pin = pin;
            else
                tell(QStringLiteral("Failed to update PIN for family: ") + id);
        }
        if (!FamilySame)
            continue;
        const QStringList members = account->members.split(QLatin1Char(':'));
        const qint64 memberCount = numericValue(members.value(0));
        for (qint64 j = 1; j <= memberCount && !stopped; ++j) {
            if (!batch)
                batch.emplace(store.RBData.get(), QStringLiteral("GeneratePINs"));
            if (!store.PINUpdateStudent(members.value(j), pin))
                tell(QStringLiteral("Failed to update PIN for StudentPIN: ") + id);
        }
    }
    settle();
    if (!vanished.isEmpty())
        Prompt::message((families ? QStringLiteral("These families are")
                                  : QStringLiteral("These students are")) +
                        QStringLiteral(" no longer in the data file and were given no PIN: ") +
                        vanished.join(QStringLiteral(", ")));
    ProgressBar1->hide();
    close();
}
