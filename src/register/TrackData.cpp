/*
 * Tallies the register's listed entries by track into a grid of read-only fields. The constructor
 * runs the whole count before Show brings the window up: Event_Open fills in the track names,
 * UpdateTracks writes each entry's track into column 7 of the register's BufferList, and
 * StuffMeals reads that column back to count. The fields' own texts are the counters. Closing
 * deletes the window, so a later Show counts afresh.
 */
#include "register/TrackData.h"

#include "app/App.h"
#include "common/Money.h"
#include "common/SortableListbox.h"
#include "common/Windows.h"
#include "register/Lunch.h"
#include "store/KVB.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

TrackData* TrackData::Show()
{
    TrackData* window = Windows::find<TrackData>();
    if (!window)
        window = new TrackData;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TrackData::TrackData() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TrackData"));
    setWindowTitle(QStringLiteral("Meal Track Data"));
    resize(502, 328);
    setMinimumSize(64, 64);
    Windows::add(this);

    const auto label = [this](const char* text, const QRect& place, Qt::Alignment alignment) {
        auto* made = new QLabel(QString::fromLatin1(text), this);
        made->setGeometry(place);
        made->setAlignment(alignment | Qt::AlignVCenter);
        return made;
    };
    Label1 = label("Tracks", {35, 20, 100, 20}, Qt::AlignLeft);
    Label2 = label("Meals", {231, 20, 75, 20}, Qt::AlignLeft);
    Label3 = label("Milks", {318, 20, 68, 20}, Qt::AlignLeft);
    Label4 = label("Ala Carte", {413, 20, 100, 20}, Qt::AlignLeft);
    Label5 = label("Totals", {127, 242, 52, 20}, Qt::AlignRight);

    const auto field = [this](int left, int top, int width, Qt::Alignment alignment) {
        auto* made = new QLineEdit(this);
        made->setGeometry(left, top, width, 22);
        made->setAlignment(alignment);
        made->setReadOnly(true);
        return made;
    };
    const int trackTops[] = {63, 92, 121, 150, 179, 207};
    const int mealTops[] = {63, 93, 123, 150, 179, 207, 241};
    const int otherTops[] = {63, 92, 121, 150, 179, 207, 241};
    for (size_t r = 0; r < Tracks.size(); ++r)
        Tracks[r] = field(20, trackTops[r], 160, Qt::AlignLeft);
    // Made in tab order: the first row across, then each column down.
    const auto counts = [&](size_t from, size_t to) {
        for (size_t r = from; r < to; ++r)
            Meals[r] = field(202, mealTops[r], 80, Qt::AlignRight);
        for (size_t r = from; r < to; ++r)
            Milks[r] = field(294, otherTops[r], 80, Qt::AlignRight);
        for (size_t r = from; r < to; ++r)
            Ala[r] = field(386, r == 6 ? 242 : otherTops[r], 88, Qt::AlignRight);
    };
    counts(0, 1);
    counts(1, Meals.size());
    for (size_t r = 0; r < Meals.size(); ++r) {
        // Tracks has six elements and the count columns seven: r = 0 gives "Track 1 meals", and r
        // = 6, past the tracks, "Total meals".
        const QString row =
            r < Tracks.size() ? QStringLiteral("Track %1 ").arg(r + 1) : QStringLiteral("Total ");
        if (r < Tracks.size())
            Tracks[r]->setAccessibleName(QStringLiteral("Track %1").arg(r + 1));
        Meals[r]->setAccessibleName(row + QStringLiteral("meals"));
        Milks[r]->setAccessibleName(row + QStringLiteral("milks"));
        Ala[r]->setAccessibleName(row + QStringLiteral("ala carte"));
    }
    PB = new QProgressBar(this);
    PB->setGeometry(20, 288, 454, 20);
    PB->setMaximum(100);
    PB->setValue(50);
    PB->setVisible(false);
    Event_Open();
}

// UpdateTracks has to come first: the register lists its entries with column 7 empty, and
// StuffMeals counts a row by the track found there. Without a register the counts and totals stay
// empty.
void TrackData::Event_Open()
{
    StuffTracks();
    if (UpdateTracks())
        StuffMeals();
}

// An accepted close deletes the window, so it leaves the Windows list here; otherwise a later Show
// could be handed a window that is gone.
void TrackData::closeEvent(QCloseEvent* event)
{
    event->accept();
    Windows::remove(this);
}

void TrackData::StuffTracks()
{
    const class App& app = App();
    // App numbers its tracks from 1 and the fields start at 0: app.Tracks[6] goes to Tracks[5].
    for (size_t n = 1; n <= 6; ++n)
        Tracks[n - 1]->setText(app.Tracks[n]);
}

bool TrackData::UpdateTracks()
{
    // Only the live register's list is counted; none is made for the occasion.
    Lunch* lunch = Windows::find<Lunch>();
    if (!lunch)
        return false;
    SortableListbox* list = lunch->BufferList;
    const int rows = list->ListCount();
    PB->setMaximum(rows);
    PB->setVisible(true);
    KVB& store = *App().RDB;
    for (int r = 0; r < rows; ++r) {
        // Column 0 is the entry's account ID. An account listed three times is looked up three
        // times.
        list->setCell(r, 7, store.Gettrack(list->Cell(r, 0)));
        PB->setValue(r);
    }
    PB->setVisible(false);
    return true;
}

// Adds to what the fields already show without emptying them, so it relies on the fresh fields of
// a new window; a second run would count the entries twice.
void TrackData::StuffMeals()
{
    Lunch* lunch = Windows::find<Lunch>();
    if (!lunch)
        return;
    const SortableListbox* list = lunch->BufferList;
    const int rows = list->ListCount();
    PB->setVisible(true);
    PB->setMaximum(rows);
    const auto number = [](const QLineEdit* field) { return Money::clampedRead(field->text()); };
    for (int r = 0; r < rows; ++r) {
        PB->setValue(r);
        const QString type = list->Cell(r, 2);
        // Column 2 holds the word Meal or Milk for those entries but the amount of money for à la
        // carte ones, so whatever is neither word counts as Ala.
        auto& column = type == QLatin1String("Meal")   ? Meals
                       : type == QLatin1String("Milk") ? Milks
                                                       : Ala;
        const qint64 track = Money::clampedRead(list->Cell(r, 7));
        // A row whose track is not 1 to 6 is missing from the totals too. A Milk row with track 3
        // raises Milks[2], say from 4 to 5.
        if (track >= 1 && track <= 6) {
            QLineEdit* counted = column[size_t(track - 1)];
            counted->setText(QString::number(number(counted) + 1));
        }
    }
    PB->setVisible(false);
    for (auto* column : {&Ala, &Milks, &Meals}) {
        qint64 total = 0;
        // Stops before element 6, which receives the sum.
        for (size_t k = 0; k < 6; ++k)
            total += number((*column)[k]);
        (*column)[6]->setText(QString::number(total));
    }
}
