#pragma once

// The "Rates" page of the preferences window: the price of a lunch, a breakfast, a milk and a
// snack for every status row, and the names and prices of the à la carte items "A" to "Z".
// It fills itself from the preferences when the window opens; the save takes its texts
// exactly as they stand, once every price reads.

#include "common/PlatformControls.h"

#include <QLineEdit>
#include <QPoint>
#include <QWidget>
#include <array>

struct PrefsForm;

// One member of a control array of text fields: it knows its index and reports gaining and
// losing the focus.
class ArrayField : public QLineEdit {
    Q_OBJECT
public:
    ArrayField(const QString& arrayName, qint64 index, QWidget* parent = nullptr);
    const qint64 index;

signals:
    void GotFocus(ArrayField* field);
    void LostFocus(ArrayField* field);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class RatesPage : public QWidget {
    Q_OBJECT
public:
    explicit RatesPage(QWidget* parent = nullptr);

    // The page's controls are placed in the preferences window's coordinates; its tab pages
    // begin at this point of the window.
    static constexpr QPoint kPageOrigin{11, 26};
    ~RatesPage() override;

    // MR(10 * column + row): columns lunch, breakfast, milk, snack; rows "F" to "P0" in the
    // price order, row 9 ("Other") hidden.
    std::array<ArrayField*, 40> MR{};
    std::array<ArrayField*, 26> AlaName{};
    std::array<ArrayField*, 26> AlaPrice{};
    BevelButton* BevelButton1 = nullptr; // "Reset" above "Lunch"
    BevelButton* BevelButton2 = nullptr; // "Reset Meals"
    BevelButton* BevelButton3 = nullptr; // "Reset" above "Breakfast"
    BevelButton* BevelButton4 = nullptr; // "Reset" above "Milk"
    BevelButton* BevelButton5 = nullptr; // "Reset" above "Snack"
    BevelButton* BevelButton6 = nullptr; // "Reset A La Carte"

    // Reloads the prices from the preferences (App's price arrays with them) into the fields.
    void FillRates();
    // Sets MR(first) to MR(last) to "0.00" and puts the focus in MR(first).
    void ClearRates(qint64 first, qint64 last);
    // The page's texts, as the fields hold them, for the preferences save.
    void WriteForm(PrefsForm& form) const;
    // The first price field whose text is no price of 0 or more, with the message that
    // names it; no field when every price reads.
    struct Refusal {
        ArrayField* field = nullptr;
        QString message;
    };
    Refusal refusal() const;

    void MR_GotFocus(ArrayField* field);
    void MR_LostFocus(ArrayField* field);
    void AlaPrice_LostFocus(ArrayField* field);
    void BevelButton6_Action();

    // A price as a meal price ("##0.00") and as an item price ("##.00"); empty text is 0, and
    // a text that is no price of 0 or more comes back unchanged.
    static QString mealPrice(const QString& text);
    static QString itemPrice(const QString& text);
};
