#include "reports/SummaryAdjustWnd.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Prompt.h"
#include "reports/SummariesWnd.h"
#include "reports/SummaryFigures.h"
#include "store/KVB.h"
#include "store/StoreTransaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const char* const kCaptions[22] = {"",      "Type",  "Date",      "FW",         "RW",   "PW",
                                   "AW",    "Free",  "Reduced",   "R2",         "Pay1", "Pay2",
                                   "Pay3",  "Adult", "CG",        "AG",         "Milk", "Meals",
                                   "Total", "Track", "Ala Carte", "Explanation"};

// The day of a summary row's date, 0 when it has none.
int dayOf(const QString& date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    return parts.size() < 3 ? 0 : int(Money::readNumber(parts.at(2)));
}

} // namespace

SummaryAdjustWnd::SummaryAdjustWnd()
{
    setObjectName(QStringLiteral("SummaryAdjustWnd"));
    setWindowTitle(QStringLiteral("Summary Adjustment"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(488, 480);

    const auto makePopup = [this](int x, int width) {
        auto* popup = new QComboBox(this);
        popup->setGeometry(x, 14, width, 22);
        return popup;
    };
    Type = makePopup(14, 100);
    Month = makePopup(120, 110);
    Day = makePopup(236, 60);
    Year = makePopup(302, 70);
    Track = makePopup(14, 200);
    Track->move(14, 44);
    for (int index = 1; index <= 21; ++index) {
        const int column = (index - 1) / 11;
        const int line = (index - 1) % 11;
        auto* caption = new QLabel(QLatin1String(kCaptions[index]), this);
        caption->setGeometry(14 + column * 236, 80 + line * 32, 80, 22);
        AdjField[size_t(index)] = new QLineEdit(this);
        AdjField[size_t(index)]->setObjectName(QStringLiteral("AdjField%1").arg(index));
        AdjField[size_t(index)]->setGeometry(96 + column * 236, 80 + line * 32, 140, 22);
    }
    rowID = new QLineEdit(this);
    rowID->setObjectName(QStringLiteral("rowID"));
    rowID->hide();
    BtnSave = new QPushButton(QStringLiteral("Save"), this);
    BtnSave->setGeometry(390, 446, 71, 22);

    // The popups start where the summaries window's stand.
    const SummariesWnd* summaries =
        qobject_cast<SummariesWnd*>(WorkWindows::existing(QStringLiteral("SummariesWnd")));
    Type->addItems({QStringLiteral("Lunch"), QStringLiteral("Breakfast"), QStringLiteral("Snack"),
                    QStringLiteral("Deposit"), QString()});
    Month->addItems(SummaryFigures::schoolMonths());
    Year->addItems(SummaryFigures::yearRows(Dates::today().year()));
    Track->addItems(SummaryFigures::trackRows());
    for (int day = 1; day <= 31; ++day)
        Day->addItem(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
    int day = Dates::today().day();
    if (summaries) {
        Type->setCurrentIndex(summaries->Type->currentIndex());
        Month->setCurrentIndex(
            summaries->Month->currentIndex() < 12 ? summaries->Month->currentIndex() : -1);
        Year->setCurrentIndex(summaries->Year->currentIndex());
        Track->setCurrentIndex(summaries->Track->currentIndex());
        const QTreeWidget* list = summaries->SumList;
        const QTreeWidgetItem* row = list->currentItem();
        if (!row && list->topLevelItemCount() > 0)
            row = list->topLevelItem(list->topLevelItemCount() - 1);
        const int listed = row ? dayOf(row->text(1)) : 0;
        if (listed >= 1 && listed <= 31)
            day = listed;
    } else {
        Year->setCurrentIndex(3);
    }
    Day->setCurrentIndex(day - 1);
    startNewRow();

    connect(Type, &QComboBox::currentIndexChanged, this,
            [this] { field(1)->setText(Type->currentText().left(1)); });
    connect(Track, &QComboBox::currentIndexChanged, this,
            [this] { field(19)->setText(SummaryFigures::trackNumber(Track->currentText())); });
    for (QComboBox* date : {Month, Year, Day})
        connect(date, &QComboBox::currentIndexChanged, this, &SummaryAdjustWnd::CalcDate);
    connect(BtnSave, &QPushButton::clicked, this, &SummaryAdjustWnd::BtnSave_Action);
}

SummaryAdjustWnd* SummaryAdjustWnd::instance()
{
    const bool open = WorkWindows::existing(QStringLiteral("SummaryAdjustWnd")) != nullptr;
    QWidget* window = WorkWindows::fetch(QStringLiteral("SummaryAdjustWnd"));
    if (window && !open)
        WorkWindows::show(window);
    return qobject_cast<SummaryAdjustWnd*>(window);
}

void SummaryAdjustWnd::startNewRow()
{
    for (int index = 1; index <= 21; ++index)
        field(index)->clear();
    rowID->clear();
    field(1)->setText(Type->currentText().left(1));
    field(19)->setText(SummaryFigures::trackNumber(Track->currentText()));
    CalcDate();
}

void SummaryAdjustWnd::CalcDate()
{
    const int row = Month->currentIndex();
    const QString month =
        row < 0 ? QString()
                : SummaryFigures::twoDigits(SummaryFigures::monthNumber(Month->currentText()));
    field(2)->setText(Year->currentText() + QLatin1Char('-') + month + QLatin1Char('-') +
                      Day->currentText());
}

void SummaryAdjustWnd::BtnSave_Action()
{
    const char* missing = nullptr;
    if (field(21)->text().size() < 6)
        missing = "You must enter an explaination for this adjustment.";
    else if (field(1)->text().isEmpty())
        missing = "You must enter a type for this adjustment. Choose an option from the type "
                  "selector provided.";
    else if (field(2)->text().split(QLatin1Char('-')).size() != 3)
        missing = "You must enter a proper date using the selectors provided.";
    else if (field(19)->text().isEmpty())
        missing = "You must enter a Track option from the selector provided.";
    if (missing) {
        Prompt::message(QLatin1String(missing));
        return;
    }
    QStringList values;
    for (int index = 1; index <= 21; ++index)
        values << field(index)->text();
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
        if (Money::readNumber(rowID->text()) != 0)
            store.SummaryDelete(rowID->text());
        stored = store.AddSummaryRecord(*record) != 0 && replace.commit();
    }
    if (!stored)
        Prompt::message(QStringLiteral("Summary was not added"));
    if (auto* summaries =
            qobject_cast<SummariesWnd*>(WorkWindows::existing(QStringLiteral("SummariesWnd"))))
        summaries->DisplaySummary();
    if (stored)
        close();
}
