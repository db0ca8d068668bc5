#include "settings/RatesPage.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/TypedFigure.h"
#include "store/KVB.h"
#include "store/PrefsForm.h"

#include <QFocusEvent>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kRows = 10;
constexpr int kItems = 26;
// The left edges of the lunch, breakfast, milk and snack columns.
constexpr std::array<int, 4> kColumnLeft = {169, 253, 338, 423};
const QString kZeroPrice = QStringLiteral("0.00");
const char* const kColumnNames[4] = {"Lunch", "Breakfast", "Milk", "Snack"};
const char* const kRowLabels[kRows] = {"Free", "R",     "R-2",         "Pay-1",       "Pay-2",
                                       "Pay3", "Adult", "Guest Child", "Guest Adult", "Other"};

// A price is stored only as plain money text of 0 or more, or empty (no price yet).
QString priceRefusal(const QString& caption, const QString& text)
{
    return text.isEmpty()
               ? QString()
               : TypedFigure::amountRefusal(caption, text, TypedFigure::Sign::ZeroOrMore);
}

// A price in the given money form; a text that is no price stays as typed, for the save to
// refuse by name.
QString priceText(const QString& text, QString (*form)(Money::Cents))
{
    return priceRefusal(QString(), text).isEmpty() ? form(Money::toCents(text)) : text;
}
} // namespace

ArrayField::ArrayField(const QString& arrayName, qint64 fieldIndex, QWidget* parent)
    : QLineEdit(parent), index(fieldIndex)
{
    setObjectName(arrayName + QLatin1Char('(') + QString::number(fieldIndex) + QLatin1Char(')'));
}

void ArrayField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit GotFocus(this);
}

void ArrayField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A context menu of the field itself is no leaving.
    if (event->reason() != Qt::PopupFocusReason)
        emit LostFocus(this);
}

RatesPage::RatesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Rates"));
    resize(576, 543);
    const auto place = [](QWidget* control, int left, int top, int width, int height) {
        control->setGeometry(left - kPageOrigin.x(), top - kPageOrigin.y(), width, height);
    };
    const auto named = [](QWidget* control, const char* name) {
        control->setObjectName(QLatin1String(name));
        return control;
    };
    // Fonts in pixels: the window's design-size conversion leaves the system size alone.
    QFont bold = font();
    bold.setPixelSize(QFontInfo(font()).pixelSize());
    bold.setBold(true);

    // The meal grid: four columns of prices under their Reset buttons and headings, one row
    // per status. The columns' own Reset buttons stand over them; "Reset Meals" to their left.
    const auto resetButton = [this, &place](const char* name, const QString& caption, int left,
                                            int top, int width) {
        auto* button = new BevelButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        place(button, left, top, width, 22);
        return button;
    };
    BevelButton2 = resetButton("BevelButton2", QStringLiteral("Reset Meals"), 25, 37, 125);
    BevelButton1 = resetButton("BevelButton1", QStringLiteral("Reset"), kColumnLeft[0], 37, 67);
    BevelButton3 = resetButton("BevelButton3", QStringLiteral("Reset"), kColumnLeft[1], 37, 67);
    BevelButton4 = resetButton("BevelButton4", QStringLiteral("Reset"), kColumnLeft[2], 37, 67);
    BevelButton5 = resetButton("BevelButton5", QStringLiteral("Reset"), kColumnLeft[3], 37, 67);
    const std::array<BevelButton*, 4> columnResets = {BevelButton1, BevelButton3, BevelButton4,
                                                      BevelButton5};
    const char* const headingNames[] = {"StaticText23", "StaticText24", "StaticText25",
                                        "StaticText26"};
    for (int c = 0; c < 4; ++c) {
        auto* heading = new QLabel(QLatin1String(kColumnNames[c]), this);
        named(heading, headingNames[c]);
        heading->setFont(bold);
        heading->setAlignment(Qt::AlignCenter);
        place(heading, kColumnLeft[size_t(c)], 65, 67, 20);
        connect(columnResets[size_t(c)], &QPushButton::clicked, this,
                [this, c] { ClearRates(10 * c, 10 * c + 9); });
    }
    connect(BevelButton2, &QPushButton::clicked, this, [this] { ClearRates(0, 39); });

    const int labelTops[kRows] = {85, 110, 136, 162, 187, 213, 239, 264, 290, 316};
    // The fields' tops by row and column, as the grid was drawn.
    const int fieldTops[kRows][4] = {
        {86, 86, 86, 84},     {111, 111, 111, 109}, {136, 136, 136, 135}, {161, 162, 162, 160},
        {186, 186, 187, 186}, {211, 211, 212, 211}, {236, 236, 238, 237}, {262, 262, 263, 262},
        {288, 288, 288, 288}, {314, 314, 314, 314}};
    for (int r = 0; r < kRows; ++r) {
        auto* label = new QLabel(QLatin1String(kRowLabels[r]), this);
        label->setObjectName(QStringLiteral("StaticText%1").arg(27 + r));
        label->setFont(bold);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const bool wide = r >= 7;
        place(label, wide ? 75 : 98, labelTops[r], wide ? 82 : 59, 20);
        // The "Other" row prices status P0; it is kept and saved but never shown.
        label->setVisible(r != kRows - 1);
    }
    for (int i = 0; i < 40; ++i) {
        auto* field = new ArrayField(QStringLiteral("MR"), i, this);
        field->setAlignment(Qt::AlignRight);
        const int column = i / kRows;
        const int row = i % kRows;
        place(field, kColumnLeft[size_t(column)], fieldTops[row][column], 67, 22);
        field->setVisible(row != kRows - 1);
        connect(field, &ArrayField::GotFocus, this, &RatesPage::MR_GotFocus);
        connect(field, &ArrayField::LostFocus, this, &RatesPage::MR_LostFocus);
        MR[size_t(i)] = field;
    }

    // The à la carte items "A" to "Z" in three columns (A to I, J to R, S to Z).
    auto* heading = new QLabel(QStringLiteral("A La Carte"), this);
    named(heading, "StaticText38");
    heading->setFont(bold);
    heading->setStyleSheet(QStringLiteral("color: #800040;"));
    heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(heading, 9, 331, 98, 25);
    auto* line = new QFrame(this);
    named(line, "Separator1");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, 115, 346, 450, 5);
    const char* const letterNames[kItems] = {
        "StaticText39", "StaticText46", "StaticText40", "StaticText41", "StaticText42",
        "StaticText43", "StaticText44", "StaticText45", "StaticText47", "StaticText48",
        "StaticText55", "StaticText49", "StaticText50", "StaticText51", "StaticText52",
        "StaticText53", "StaticText54", "StaticText56", "StaticText65", "StaticText58",
        "StaticText64", "StaticText63", "StaticText62", "StaticText61", "StaticText60",
        "StaticText59"};
    struct ItemColumn {
        int letter, name, price, top;
    };
    const ItemColumn itemColumns[] = {
        {15, 38, 155, 361}, {208, 231, 348, 363}, {395, 418, 535, 360}};
    QFont itemFont = font();
    itemFont.setPixelSize(10);
    for (int j = 0; j < kItems; ++j) {
        const ItemColumn& at = itemColumns[j / 9];
        const int row = j % 9;
        const int top = at.top + 23 * row;
        auto* letter = new QLabel(QString(QChar(char16_t(u'A' + j))), this);
        named(letter, letterNames[j]);
        letter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(letter, at.letter, top, 16, 20);
        // The fields sit a pixel or two below their letter further down each column.
        const int nameDrop = row <= 3 ? 0 : row <= 7 ? 1 : 2;
        const int priceDrop = row <= 7 ? 1 : 2;
        AlaName[size_t(j)] = new ArrayField(QStringLiteral("AlaName"), j, this);
        AlaPrice[size_t(j)] = new ArrayField(QStringLiteral("AlaPrice"), j, this);
        AlaName[size_t(j)]->setFont(itemFont);
        AlaPrice[size_t(j)]->setFont(itemFont);
        place(AlaName[size_t(j)], at.name, top + nameDrop, 112, 18);
        place(AlaPrice[size_t(j)], at.price, top + priceDrop, 43, 18);
        connect(AlaPrice[size_t(j)], &ArrayField::LostFocus, this, &RatesPage::AlaPrice_LostFocus);
    }
    BevelButton6 = resetButton("BevelButton6", QStringLiteral("Reset A La Carte"), 418, 547, 160);
    connect(BevelButton6, &QPushButton::clicked, this, &RatesPage::BevelButton6_Action);

    // For a screen reader, each price says its meal and status, each item field its letter.
    for (size_t i = 0; i < MR.size(); ++i)
        MR[i]->setAccessibleName(QLatin1String(kColumnNames[i / kRows]) +
                                 QStringLiteral(" price, ") + QLatin1String(kRowLabels[i % kRows]));
    for (int j = 0; j < kItems; ++j) {
        const QString item = QStringLiteral("Item ") + QChar(char16_t(u'A' + j));
        AlaName[size_t(j)]->setAccessibleName(item + QStringLiteral(" name"));
        AlaPrice[size_t(j)]->setAccessibleName(item + QStringLiteral(" price"));
    }
}

RatesPage::~RatesPage()
{
    // The fields lose the focus while they are destroyed; the page is gone by then.
    for (QObject* child : children()) {
        if (auto* field = qobject_cast<ArrayField*>(child))
            disconnect(field, nullptr, this, nullptr);
    }
}

void RatesPage::FillRates()
{
    class App& app = App();
    app.RDB->PerfsMassLoad();
    app.RDB->PrefsReadRates();
    for (size_t r = 0; r < kRows; ++r) {
        MR[r]->setText(app.RatesLunch[r]);
        MR[r + 10]->setText(app.RatesBreak[r]);
        MR[r + 20]->setText(app.RatesMilk[r]);
        MR[r + 30]->setText(app.RatesSnack[r]);
    }
    for (size_t j = 0; j < kItems; ++j) {
        AlaName[j]->setText(app.AlaItem[j]);
        AlaPrice[j]->setText(app.AlaAmt[j]);
    }
}

void RatesPage::ClearRates(qint64 first, qint64 last)
{
    for (qint64 i = first; i <= last; ++i)
        MR[size_t(i)]->setText(kZeroPrice);
    MR[size_t(first)]->setFocus(Qt::OtherFocusReason);
}

void RatesPage::WriteForm(PrefsForm& form) const
{
    for (size_t i = 0; i < MR.size(); ++i)
        form.MR[i] = MR[i]->text();
    for (size_t j = 0; j < kItems; ++j) {
        form.AlaName[j] = AlaName[j]->text();
        form.AlaPrice[j] = AlaPrice[j]->text();
    }
}

RatesPage::Refusal RatesPage::refusal() const
{
    for (size_t i = 0; i < MR.size(); ++i) {
        const QString caption = QLatin1String(kColumnNames[i / kRows]) +
                                QStringLiteral(" price for ") +
                                QLatin1String(kRowLabels[i % kRows]);
        if (QString why = priceRefusal(caption, MR[i]->text()); !why.isEmpty())
            return {MR[i], why};
    }
    for (size_t j = 0; j < kItems; ++j) {
        const QString caption =
            QStringLiteral("A La Carte price of item ") + QChar(char16_t(u'A' + j));
        if (QString why = priceRefusal(caption, AlaPrice[j]->text()); !why.isEmpty())
            return {AlaPrice[j], why};
    }
    return {};
}

void RatesPage::MR_GotFocus(ArrayField* field)
{
    field->selectAll();
    // A click places the cursor after the focus arrives; the whole price stays selected.
    QTimer::singleShot(0, field, &QLineEdit::selectAll);
}

void RatesPage::MR_LostFocus(ArrayField* field)
{
    field->setText(mealPrice(field->text()));
}

void RatesPage::AlaPrice_LostFocus(ArrayField* field)
{
    field->setText(itemPrice(field->text()));
}

void RatesPage::BevelButton6_Action()
{
    for (size_t j = 0; j < kItems; ++j) {
        AlaName[j]->clear();
        AlaPrice[j]->setText(kZeroPrice);
        if (j == 0)
            AlaName[0]->setFocus(Qt::OtherFocusReason);
    }
}

QString RatesPage::itemPrice(const QString& text)
{
    return priceText(text, Money::text);
}

QString RatesPage::mealPrice(const QString& text)
{
    // A digit before the point for amounts below one.
    return priceText(text, Money::fixedText);
}
