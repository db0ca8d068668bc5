/*
 * Builds a panel of lettered item buttons from a table of places and turns a press into an entry
 * at the register. The three panel classes only supply the table, button size and font; the shared
 * base creates the buttons and connects each to one handler. A press travels by the button's
 * object name, whose last letter is put in the open register's entry field and processed at once.
 */
#include "register/AlaCarte.h"

#include "common/PlatformControls.h"
#include "common/RegisterControls.h"
#include "common/Windows.h"
#include "register/Design.h"
#include "register/Lunch.h"

namespace {
constexpr QSize kPanelSize(497, 168);
} // namespace

AlaCartePanel::AlaCartePanel(QWidget* parent, QSize buttonSize, int textSize, bool italic,
                             const std::vector<Place>& places)
    : ElasticContainerControl(parent)
{
    resize(kPanelSize);
    setFocusPolicy(Qt::NoFocus);
    Rectangle1 = new Rectangle(this);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(QRect(QPoint(0, 0), kPanelSize));
    Rectangle1->FillColor = QColor(0, 64, 128);
    elastic().Controls << Rectangle1;
    for (const Place& place : places) {
        auto* button = new BevelButton(QStringLiteral("Untitled"), Rectangle1);
        // The name is the key to the button: Item() searches by it, PostAlaCarte() takes its last
        // letter, and Lunch::Open() turns that letter into an index for the caption, so it must
        // end in the capital letter.
        button->setObjectName(QStringLiteral("Item") + QLatin1Char(place.letter));
        button->setGeometry(QRect(QPoint(place.left, place.top), buttonSize));
        button->setFocusPolicy(Qt::NoFocus);
        // textSize is in design units: 14 becomes 10.5, rounded to 11 points.
        button->setFont(Design::font(QStringLiteral("System"), textSize, true, italic));
        connect(button, &QPushButton::clicked, this, [this, button] { ItemA_Action(button); });
        m_items.push_back(button);
        elastic().Controls << button;
    }
}

BevelButton* AlaCartePanel::Item(QChar letter) const
{
    const QString name = QStringLiteral("Item") + letter.toUpper();
    for (BevelButton* button : m_items) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

void AlaCartePanel::ItemA_Action(BevelButton* button)
{
    PostAlaCarte(button->objectName());
}

void AlaCartePanel::PostAlaCarte(const QString& name)
{
    // The one live register, never one made for the occasion: a panel left behind by a
    // closed register posts nothing.
    Lunch* lunch = Windows::find<Lunch>();
    if (!lunch || name.isEmpty())
        return;
    // This replaces anything half typed in the field; "ItemC" leaves "c". It must come before the
    // processing call, which is given no entry of its own.
    lunch->EnterID->setText(name.right(1).toLower());
    lunch->ProcessIDField();
}

// E is created last, so Items() is not in alphabetical order here; find a button by name, not by
// position.
AlaCarte::AlaCarte(QWidget* parent)
    : AlaCartePanel(parent, QSize(110, 70), 14, true,
                    {{'A', 7, 8},
                     {'B', 130, 8},
                     {'C', 253, 8},
                     {'D', 376, 8},
                     {'F', 130, 89},
                     {'G', 253, 89},
                     {'H', 375, 89},
                     {'E', 8, 90}})
{}

namespace {
// Buttons down the columns: letters from A, one column at each left, rows at the tops.
std::vector<AlaCartePanel::Place> grid(const std::vector<int>& lefts, const std::vector<int>& tops)
{
    std::vector<AlaCartePanel::Place> places;
    char letter = 'A';
    // The letter runs on from column to column: with three tops, A to C fill the first column and
    // D starts the second.
    for (const int left : lefts) {
        for (const int top : tops)
            places.push_back({letter++, left, top});
    }
    return places;
}
} // namespace

AlaCarte2::AlaCarte2(QWidget* parent)
    : AlaCartePanel(parent, QSize(93, 50), 12, false, grid({7, 105, 203, 301, 398}, {7, 59, 111}))
{}

AlaCarte1::AlaCarte1(QWidget* parent)
    : AlaCartePanel(parent, QSize(75, 37), 11, false, [] {
          auto places = grid({7, 89, 171, 253, 336, 416}, {7, 46, 85, 124});
          // Four full columns of four come first, so index 16 is the top of the fifth; changing
          // the rows or columns moves it.
          places[16].left = 335; // Q stands one pixel left of its column
          return places;
      }())
{}
