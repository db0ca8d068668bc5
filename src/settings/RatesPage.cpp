#include "settings/RatesPage.h"

#include "app/App.h"
#include "common/Money.h"
#include "store/KVB.h"
#include "store/PrefsForm.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kRows = 10;
constexpr int kItems = 26;
const QString kZeroPrice = QStringLiteral("0.00");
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
    auto* page = new QVBoxLayout(this);

    auto* meals = new QGridLayout;
    page->addLayout(meals);
    const auto resetButton = [this](const char* name, const QString& caption) {
        auto* button = new BevelButton(caption, this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    BevelButton2 = resetButton("BevelButton2", QStringLiteral("Reset Meals"));
    BevelButton1 = resetButton("BevelButton1", QStringLiteral("Reset"));
    BevelButton3 = resetButton("BevelButton3", QStringLiteral("Reset"));
    BevelButton4 = resetButton("BevelButton4", QStringLiteral("Reset"));
    BevelButton5 = resetButton("BevelButton5", QStringLiteral("Reset"));
    meals->addWidget(BevelButton2, 0, 0);
    const std::array<BevelButton*, 4> columnResets = {BevelButton1, BevelButton3, BevelButton4,
                                                      BevelButton5};
    const char* const headings[] = {"Lunch", "Breakfast", "Milk", "Snack"};
    for (int c = 0; c < 4; ++c) {
        meals->addWidget(columnResets[size_t(c)], 0, c + 1);
        auto* heading = new QLabel(QLatin1String(headings[c]), this);
        heading->setAlignment(Qt::AlignCenter);
        meals->addWidget(heading, 1, c + 1);
        connect(columnResets[size_t(c)], &QPushButton::clicked, this,
                [this, c] { ClearRates(10 * c, 10 * c + 9); });
    }
    connect(BevelButton2, &QPushButton::clicked, this, [this] { ClearRates(0, 39); });
    const char* const rowLabels[kRows] = {"Free", "R",     "R-2",         "Pay-1",       "Pay-2",
                                          "Pay3", "Adult", "Guest Child", "Guest Adult", "Other"};
    for (int r = 0; r < kRows; ++r) {
        auto* label = new QLabel(QLatin1String(rowLabels[r]), this);
        meals->addWidget(label, r + 2, 0);
        // The "Other" row prices status P0; it is kept and saved but never shown.
        label->setVisible(r != kRows - 1);
    }
    for (int i = 0; i < 40; ++i) {
        auto* field = new ArrayField(QStringLiteral("MR"), i, this);
        field->setAlignment(Qt::AlignRight);
        meals->addWidget(field, i % kRows + 2, i / kRows + 1);
        field->setVisible(i % kRows != kRows - 1);
        connect(field, &ArrayField::GotFocus, this, &RatesPage::MR_GotFocus);
        connect(field, &ArrayField::LostFocus, this, &RatesPage::MR_LostFocus);
        MR[size_t(i)] = field;
    }

    auto* heading = new QLabel(QStringLiteral("A La Carte"), this);
    page->addWidget(heading);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    page->addWidget(line);
    auto* items = new QGridLayout;
    page->addLayout(items);
    // Three columns of items: A to I, J to R, S to Z.
    for (int j = 0; j < kItems; ++j) {
        const int row = j % 9;
        const int column = 3 * (j / 9);
        items->addWidget(new QLabel(QString(QChar(char16_t(u'A' + j))), this), row, column);
        AlaName[size_t(j)] = new ArrayField(QStringLiteral("AlaName"), j, this);
        AlaPrice[size_t(j)] = new ArrayField(QStringLiteral("AlaPrice"), j, this);
        items->addWidget(AlaName[size_t(j)], row, column + 1);
        items->addWidget(AlaPrice[size_t(j)], row, column + 2);
        connect(AlaPrice[size_t(j)], &ArrayField::LostFocus, this, &RatesPage::AlaPrice_LostFocus);
    }
    BevelButton6 = resetButton("BevelButton6", QStringLiteral("Reset A La Carte"));
    items->addWidget(BevelButton6, 9, 7, 1, 2);
    connect(BevelButton6, &QPushButton::clicked, this, &RatesPage::BevelButton6_Action);
    page->addStretch(1);

    // Tab order: the prices by index, then each item's name and price.
    QWidget* previous = MR[0];
    const auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (size_t i = 1; i < MR.size(); ++i)
        chain(MR[i]);
    for (int j = 0; j < kItems; ++j) {
        chain(AlaName[size_t(j)]);
        chain(AlaPrice[size_t(j)]);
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
    return Money::text(Money::toCents(text));
}

QString RatesPage::mealPrice(const QString& text)
{
    // As the item price, with a digit before the point for amounts below one.
    QString price = itemPrice(text);
    const qsizetype point = price.indexOf(QLatin1Char('.'));
    if (point == 0 || (point == 1 && price.startsWith(QLatin1Char('-'))))
        price.insert(point, QLatin1Char('0'));
    return price;
}
