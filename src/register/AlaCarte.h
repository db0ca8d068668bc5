#pragma once

// The register's à la carte item panels: a dark-blue rectangle with one large button per item
// letter. A press puts the button's letter into the register's entry field and processes it
// as if it had been typed. The three panels differ only in the number, size and arrangement
// of their buttons: AlaCarte holds A to H, AlaCarte2 A to O, AlaCarte1 A to X.

#include "common/ElasticContainerControl.h"

#include <QSize>
#include <vector>

class BevelButton;
class Rectangle;

class AlaCartePanel : public ElasticContainerControl {
    Q_OBJECT
public:
    Rectangle* Rectangle1 = nullptr;

    // The button of an item letter (A to Z, either case); nullptr when the panel has none.
    BevelButton* Item(QChar letter) const;
    // The buttons in creation order.
    const std::vector<BevelButton*>& Items() const { return m_items; }

    // The work of every item button.
    void ItemA_Action(BevelButton* button);
    // Posts the last letter of a button's name, lower-cased, to the register.
    void PostAlaCarte(const QString& name);

    // Where a button stands on the panel.
    struct Place {
        char letter;
        int left;
        int top;
    };

protected:
    AlaCartePanel(QWidget* parent, QSize buttonSize, int textSize, bool italic,
                  const std::vector<Place>& places);

private:
    std::vector<BevelButton*> m_items;
};

// 8 items, two rows of four.
class AlaCarte : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte(QWidget* parent = nullptr);
};

// 15 items, five columns of three.
class AlaCarte2 : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte2(QWidget* parent = nullptr);
};

// 24 items, six columns of four.
class AlaCarte1 : public AlaCartePanel {
    Q_OBJECT
public:
    explicit AlaCarte1(QWidget* parent = nullptr);
};
