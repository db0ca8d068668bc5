#include "reports/SummaryAdjustWnd.h"

#include "app/App.h"
#include "app/Menu.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/PlatformControls.h"
#include "common/Prompt.h"
#include "common/TypedFigure.h"
#include "common/WindowAccess.h"
#include "reports/SummariesWnd.h"
#include "reports/SummaryFigures.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFields = 21;
constexpr int kType = 1;
constexpr int kDate = 2;
constexpr int kFirstFigure = 3;
constexpr int kFree = 7;
constexpr int kMilk = 16;
constexpr int kMeals = 17;
constexpr int kTotal = 18;
constexpr int kTrack = 19;
constexpr int kAlaCarte = 20;
constexpr int kReason = 21;

// A summary field and its label; a field is 80 x 22 and a label 100 x 20, right-aligned,
// unless given otherwise.
struct Place {
    const char* caption;
    QRect field;
    QRect label;
    bool leftLabel = false;
};
const Place kPlaces[kFields + 1] = {
    {"", {}, {}},
    {"Type", {67, 74, 80, 22}, {-5, 75, 61, 20}},
    {"Date", {208, 75, 124, 22}, {147, 76, 49, 20}},
    {"Free Workers", {145, 120, 80, 22}, {30, 121, 100, 20}},
    {"Reduced Workers", {145, 140, 80, 22}, {-3, 141, 133, 20}},
    {"Paid Workers", {145, 160, 80, 22}, {30, 161, 100, 20}},
    {"Adult Workers", {145, 180, 80, 22}, {30, 181, 100, 20}},
    {"Free", {145, 200, 80, 22}, {30, 201, 100, 20}},
    {"Reduced", {145, 220, 80, 22}, {30, 221, 100, 20}},
    {"Reduced 2", {145, 240, 80, 22}, {30, 241, 100, 20}},
    {"Pay 1", {145, 260, 80, 22}, {30, 261, 100, 20}},
    {"Pay 2", {145, 281, 80, 22}, {30, 282, 100, 20}},
    {"Pay 3", {361, 119, 80, 22}, {248, 120, 100, 20}},
    {"Adult", {361, 139, 80, 22}, {248, 140, 100, 20}},
    {"Child Guest", {361, 159, 80, 22}, {248, 160, 100, 20}},
    {"Adult Guest", {361, 179, 80, 22}, {248, 180, 100, 20}},
    {"Milks", {361, 199, 80, 22}, {248, 200, 100, 20}},
    {"Meals", {361, 219, 80, 22}, {248, 220, 100, 20}},
    {"Total", {361, 239, 80, 22}, {248, 240, 100, 20}},
    {"Track", {388, 75, 80, 22}, {324, 76, 57, 20}},
    {"Ala Carte", {361, 260, 80, 22}, {248, 261, 100, 20}},
    {"Adjustment Reason", {20, 347, 445, 87}, {22, 323, 147, 20}, true},
};

QComboBox* popup(QWidget* parent, const char* name, const QRect& place)
{
    auto* made = new QComboBox(parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(place);
    QFont font = made->font();
    font.setPointSize(12);
    made->setFont(font);
    return made;
}

BevelButton* button(QWidget* parent, const char* name, const char* caption, const QRect& place)
{
    auto* made = new BevelButton(QLatin1String(caption), parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(place);
    return made;
}

// A typed count as the whole-number running sum keeps it: absurd sizes are held within
// what the sum can carry.
double countOf(const QLineEdit* field)
{
    constexpr double kLimit = 1e15;
    return std::clamp(Money::readNumber(field->text()), -kLimit, kLimit);
}

} // namespace

SummaryAdjustWnd::SummaryAdjustWnd()
{
    setObjectName(QStringLiteral("SummaryAdjustWnd"));
    setWindowTitle(QStringLiteral("Summary Adjustment"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
    // The program's menubar stays above the window's own controls.
    m_menuBar = Menu::createAbove(this, QSize(488, 480));
    presetPopups();

    connect(BtnSave, &QPushButton::clicked, this, &SummaryAdjustWnd::BtnSave_Action);
    connect(BtnClear, &QPushButton::clicked, this, &SummaryAdjustWnd::BtnClear_Action);
    for (int index = 1; index <= kFields; ++index) {
        QLineEdit* edited = field(index);
        // Only what the user types or pastes runs the totals, never a text the program sets.
        connect(edited, &QLineEdit::textEdited, this,
                [this, edited] { AdjField_KeyUp(edited, QString()); });
    }
    // A choice runs its popup's change, also when the user picks the row already shown
    // (after Clear that is the way to get type, date or track back).
    const auto onChange = [this](QComboBox* popup, void (SummaryAdjustWnd::*change)()) {
        connect(popup, &QComboBox::currentIndexChanged, this, change);
        connect(popup, &QComboBox::activated, this, change);
    };
    onChange(Month, &SummaryAdjustWnd::Month_Change);
    onChange(Track, &SummaryAdjustWnd::Track_Change);
    onChange(Type, &SummaryAdjustWnd::Type_Change);
    onChange(Year, &SummaryAdjustWnd::Year_Change);
    onChange(Day, &SummaryAdjustWnd::Day_Change);
    Event_Open();
}

void SummaryAdjustWnd::buildControls()
{
    // Made in the order the keyboard focus moves through them.
    BtnSave = button(this, "BtnSave", "Save", {390, 446, 71, 22});
    BtnClear = button(this, "BtnClear", "Clear", {294, 446, 84, 22});
    rowID = new QLineEdit(this);
    rowID->setObjectName(QStringLiteral("rowID"));
    rowID->setGeometry(453, 120, 24, 22);
    rowID->setReadOnly(true);
    rowID->setEnabled(false);
    rowID->hide();
    const auto makeField = [this](int index) {
        auto* made = new QLineEdit(this);
        made->setObjectName(QStringLiteral("AdjField%1").arg(index));
        made->setGeometry(kPlaces[index].field);
        // Type, date and track come from their popups only.
        made->setReadOnly(index == kType || index == kDate || index == kTrack);
        AdjField[size_t(index)] = made;
    };
    makeField(1);
    Month = popup(this, "Month", {175, 8, 121, 20});
    Track = popup(this, "Track", {313, 46, 153, 20});
    Type = popup(this, "Type", {20, 40, 130, 19});
    Year = popup(this, "Year", {308, 8, 80, 20});
    for (int index = 2; index <= kFields; ++index)
        makeField(index);
    for (int index = 1; index <= kFields; ++index) {
        const Place& place = kPlaces[index];
        auto* made = new QLabel(QLatin1String(place.caption), this);
        made->setObjectName(QStringLiteral("Label%1").arg(index));
        made->setGeometry(place.label);
        made->setAlignment((place.leftLabel ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        Label[size_t(index)] = made;
    }
    Day = popup(this, "Day", {87, 8, 80, 20});
    Day->addItem(QStringLiteral("Day"));
    for (int day = 1; day <= 31; ++day)
        Day->addItem(SummaryFigures::twoDigits(day));
    WindowAccess::name(
        {{Day, "Day"}, {Month, "Month"}, {Year, "Year"}, {Type, "Type"}, {Track, "Track"}});
    PictureButton1 = new EHPictureButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(12, 446, 19, 19);
}

void SummaryAdjustWnd::presetPopups()
{
    const SummariesWnd* summaries = SummariesWnd::instance();
    const auto positionOf = [summaries](QComboBox* SummariesWnd::*popup, int fallback) {
        return summaries ? (summaries->*popup)->currentIndex() : fallback;
    };
    Month->addItems(SummaryFigures::schoolMonths());
    // The whole school year has no month here: the date then needs one chosen.
    const int month = positionOf(&SummariesWnd::Month, -1);
    Month->setCurrentIndex(month < 12 ? month : -1);
    Track->addItems(SummaryFigures::trackRows());
    Track->setCurrentIndex(positionOf(&SummariesWnd::Track, 0));
    // Its fifth row stands for the summaries window's "All": no type of its own.
    Type->addItems({QStringLiteral("Lunch"), QStringLiteral("Breakfast"), QStringLiteral("Snack"),
                    QStringLiteral("Deposit"), QString()});
    Type->setCurrentIndex(positionOf(&SummariesWnd::Type, 0));
    Year->addItems(SummaryFigures::yearRows(Dates::today().year()));
    Year->setCurrentIndex(positionOf(&SummariesWnd::Year, 3));

    qint64 day = 0;
    const QTreeWidget* list = summaries ? summaries->SumList : nullptr;
    if (list && list->topLevelItemCount() > 0) {
        QTreeWidgetItem* row = list->currentItem();
        day = ExtractDay(row ? list->indexOfTopLevelItem(row) : list->topLevelItemCount() - 1);
    }
    if (day < 1 || day > 31)
        day = Dates::today().day();
    Day->setCurrentIndex(int(day));

    // A preset that leaves a popup where it stood signals nothing: run the change logic.
    Type_Change();
    Track_Change();
    CalcDate();
}

SummaryAdjustWnd* SummaryAdjustWnd::instance()
{
    const bool open = WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")) != nullptr;
    QWidget* window = WorkWindows::fetch(QStringLiteral("SummaryAdjustWnd"));
    if (window && !open)
        WorkWindows::show(window);
    return qobject_cast<SummaryAdjustWnd*>(window);
}

// ---- Fields and popups ------------------------------------------------------------------------

void SummaryAdjustWnd::AdjField_KeyUp(QLineEdit* /*field*/, const QString& /*key*/)
{
    m_typed = true;
    Calculate();
}

void SummaryAdjustWnd::Type_Change()
{
    field(kType)->setText(Type->currentText().left(1));
    if (m_typed)
        Calculate();
}

void SummaryAdjustWnd::Track_Change()
{
    // The track's own number, which the summaries are filtered by, not the row's position.
    field(kTrack)->setText(SummaryFigures::trackNumber(Track->currentText()));
}

void SummaryAdjustWnd::CalcDate()
{
    const QString month =
        Month->currentIndex() < 0
            ? QString()
            : SummaryFigures::twoDigits(SummaryFigures::monthNumber(Month->currentText()));
    field(kDate)->setText(Year->currentText() + QLatin1Char('-') + month + QLatin1Char('-') +
                          Day->currentText());
}

void SummaryAdjustWnd::Calculate()
{
    if (field(kType)->text() == QLatin1String("D")) {
        // A deposit row holds money: its total is the sum of its amounts to the cent, as a
        // deposit run totals them, and it serves no meals.
        Money::Cents total = 0;
        for (int index = kFree; index <= kMilk; ++index)
            total += Money::toCents(field(index)->text());
        total += Money::toCents(field(kAlaCarte)->text());
        field(kMeals)->setText(QStringLiteral("0"));
        field(kTotal)->setText(Money::plainText(total));
        return;
    }
    double meals = 0;
    for (int index = 3; index <= 15; ++index)
        meals = std::trunc(meals + countOf(field(index)));
    field(kMeals)->setText(QString::number(qint64(meals)));
    field(kTotal)->setText(
        Money::plainText(Money::toCents(field(kMilk)->text()) + qint64(meals) * 100));
}

qint64 SummaryAdjustWnd::ExtractDay(qint64 row) const
{
    const SummariesWnd* summaries = SummariesWnd::instance();
    const QTreeWidgetItem* item = summaries ? summaries->SumList->topLevelItem(int(row)) : nullptr;
    if (!item)
        return 0;
    const QStringList parts = item->text(1).split(QLatin1Char('-'));
    return parts.size() < 3 ? 0 : Money::clampedRead(parts.at(2));
}

void SummaryAdjustWnd::takeRow(const QStringList& cells, const QString& rowid)
{
    for (int column = 2; column <= 17; ++column)
        field(column + 1)->setText(cells.value(column));
    field(kAlaCarte)->setText(cells.value(18));
    field(kReason)->setText(cells.value(19));
    rowID->setText(rowid);
    m_taken = cells;
    m_typed = false;
}

QString SummaryAdjustWnd::chargedText() const
{
    class App& app = App();
    const QString type = field(kType)->text();
    const App::PriceRow* prices = type == QLatin1String("L")   ? &app.RatesLunch
                                  : type == QLatin1String("B") ? &app.RatesBreak
                                  : type == QLatin1String("S") ? &app.RatesSnack
                                                               : nullptr;
    if (!prices)
        return QString();
    // A replaced row keeps what its meals were charged; a row that kept none stays so.
    KVB::Charges charges{};
    QStringList before;
    if (Money::readNumber(rowID->text()) != 0 && m_taken.value(0) == type) {
        const auto kept = app.RDB->SummaryCharges({rowID->text()});
        const std::optional<KVB::Charges> old =
            kept ? KVB::ReadCharged(kept->value(rowID->text())) : std::nullopt;
        if (!old)
            return QString();
        charges = *old;
        before = m_taken;
    }
    // Meals added or taken away are priced as they are now, as the Money Summary prices them.
    app.RDB->PerfsMassLoad();
    app.RDB->PrefsReadRates();
    const auto change = [&](int column, const QString& price) {
        const double counted =
            Money::readNumber(field(column + 1)->text()) - Money::readNumber(before.value(column));
        return Money::Cents(std::llround(double(Money::toCents(price)) * counted));
    };
    for (size_t c = 0; c < 9; ++c)
        charges[c] += change(kFree - 1 + int(c), (*prices)[c]);
    charges[9] += change(kMilk - 1, app.RatesMilk[3]);
    return KVB::ChargedText(charges);
}

QString SummaryAdjustWnd::figureRefusal(int index) const
{
    const QString text = field(index)->text();
    // An empty figure stands for none, as the runs leave the columns they do not count.
    if (index == kTrack || index == kReason || text.isEmpty())
        return QString();
    // A deposit row holds money in its category columns and its total; every row holds its
    // à la carte as money. An adjustment may take meals or money away: either may be negative.
    const bool deposit = field(kType)->text() == QLatin1String("D");
    const bool amount =
        index == kAlaCarte || (deposit && ((index >= kFree && index <= kMilk) || index == kTotal));
    const QString caption = Label[size_t(index)]->text();
    return amount ? TypedFigure::amountRefusal(caption, text, TypedFigure::Sign::Any)
                  : TypedFigure::countRefusal(caption, text, TypedFigure::Sign::Any);
}

// ---- Buttons ----------------------------------------------------------------------------------

void SummaryAdjustWnd::BtnClear_Action()
{
    for (int index = 1; index <= kFields; ++index)
        field(index)->clear();
    m_typed = false;
}

void SummaryAdjustWnd::BtnSave_Action()
{
    // The date must be one the calendar has: a month chosen and a day that exists in it.
    const bool dated =
        QDate::fromString(field(kDate)->text(), QStringLiteral("yyyy-MM-dd")).isValid();
    const char* refused = nullptr;
    if (field(kReason)->text().size() < 6)
        refused = "You must enter an explanation for this adjustment.";
    else if (field(kType)->text().isEmpty())
        refused = "You must enter a type for this adjustment. Choose an option from the type "
                  "selector provided.";
    else if (!dated)
        refused = "You must enter a proper date using the selectors provided.";
    else if (field(kTrack)->text().isEmpty())
        refused = "You must enter a Track option from the selector provided.";
    if (refused) {
        Prompt::message(QLatin1String(refused));
        return;
    }
    // The figures are summed for the state claim as they are stored: each must read wholly.
    for (int index = kFirstFigure; index <= kAlaCarte; ++index) {
        if (const QString why = figureRefusal(index); !why.isEmpty()) {
            Prompt::message(why, Prompt::Icon::Caution);
            field(index)->setFocus();
            return;
        }
    }
    QStringList values;
    for (int index = 1; index <= kFields; ++index)
        values << field(index)->text();
    // Its meals are priced as it is saved: a later price change leaves the period as it was.
    values << chargedText();
    // "*" separates the stored fields: inside one it would shift every field behind it.
    const std::optional<QString> record = KVB::SummaryText(values);
    if (!record) {
        Prompt::message(QStringLiteral("An adjustment cannot contain the character *."));
        return;
    }

    KVB& store = *App().RDB;
    bool stored = false;
    {
        // The replaced row goes only when its replacement is stored.
        StoreTransaction replace(store.RBData.get(), QStringLiteral("SummaryAdjust"));
        if (replace.begun()) {
            if (Money::readNumber(rowID->text()) != 0)
                store.SummaryDelete(rowID->text());
            stored = store.AddSummaryRecord(*record) != 0 && replace.commit();
        }
    }
    if (!stored)
        Prompt::message(QStringLiteral("Summary was not added"));
    if (SummariesWnd* summaries = SummariesWnd::instance())
        summaries->DisplaySummary();
    if (stored)
        close();
}
