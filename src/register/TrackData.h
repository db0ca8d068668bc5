#pragma once

// The track counts of the register's pending entries: for each of the six tracks, how many
// of the register's listed entries are meals, milks and à la carte purchases, with totals.
// Counted once, when the window is made; it stays as it is after that.

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QProgressBar;

class TrackData : public QWidget {
    Q_OBJECT
public:
    // Brings the window to the front, making it (and counting) when there is none.
    static TrackData* Show();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QLineEdit*, 6> Tracks{};
    std::array<QLineEdit*, 7> Meals{}; // element 6: the total
    std::array<QLineEdit*, 7> Milks{};
    std::array<QLineEdit*, 7> Ala{};
    QProgressBar* PB = nullptr;

    void StuffTracks();
    // Notes each listed entry's track in the register's list; false without a register.
    bool UpdateTracks();
    void StuffMeals();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TrackData();
    void Event_Open();
};
