// The Account Manager's list side: the listings (name search, Show All, the class, grade,
// status and track filters with the marking of unbacked free and reduced students), opening
// a listed account or a sibling, the status and track names, the e-mail button and the
// printed account sheet.

#include "accounts/Data.h"

#include "app/App.h"
#include "app/WorkWindows.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/PendingSearch.h"
#include "common/Printing.h"
#include "common/Prompt.h"
#include "store/CaseFold.h"
#include "store/KVB.h"

#include <QDateTime>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

KVB& store()
{
    return *App().RDB;
}

const QString kMark = QStringLiteral("X");
const QColor kMarkColor(0x99, 0x00, 0x00);

// The status menu's items: the code listed and the application status that backs it.
struct StatusItem {
    const char* code;
    const char* backedBy; // nullptr: never marked
};
const StatusItem kStatusItems[] = {
    {"F", "F"},      {"R", "R"},      {"R2", "R"},    {"P1", nullptr},
    {"P2", nullptr}, {"P3", nullptr}, {"A", nullptr}, {"X", nullptr},
};

struct StatusName {
    const char* code;
    const char* name;
};
const StatusName kStatusNames[] = {
    {"F", "Free"},         {"R", "Reduced"},  {"R2", "Reduced2"}, {"P1", "Pay 1"},
    {"P2", "Pay 2"},       {"P3", "Pay 3"},   {"A", "Adult"},     {"CG", "Child Guest"},
    {"AG", "Adult Guest"}, {"X", "X-ed out"},
};

// Paints the list's cells through the window's handler, which draws marked rows itself.
class MarkedRowsDelegate : public QStyledItemDelegate {
public:
    MarkedRowsDelegate(Data* window) : QStyledItemDelegate(window->ListAccounts), m_window(window)
    {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QString text = cell.text;
        cell.text.clear();
        const QStyle* style = cell.widget ? cell.widget->style() : nullptr;
        if (!style || index.parent().isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The row's ground and selection first; the text is the handler's, or the list's.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
        // Inset as the style insets its own item text, so marked rows line up with the rest.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
        const QRect textArea =
            style->subElementRect(QStyle::SE_ItemViewItemText, &cell, cell.widget)
                .adjusted(margin, 0, -margin, 0);
        if (!m_window->ListAccounts_CellTextPaint(painter, index.row(), index.column(), textArea,
                                                  text))
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    Data* m_window;
};

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

void Data::installListPainter()
{
    ListAccounts->setItemDelegate(new MarkedRowsDelegate(this));
}

bool Data::ListAccounts_CellTextPaint(QPainter* g, int row, int /*column*/, const QRect& text,
                                      const QString& cell)
{
    if (ListAccounts->RowTag(row).toString() != kMark)
        return false;
    g->save();
    g->setPen(kMarkColor);
    g->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                g->fontMetrics().elidedText(cell, Qt::ElideRight, text.width()));
    g->restore();
    return true;
}

// ---- Listings -----------------------------------------------------------------------------------

void Data::listStudents(const QString& condition, const QVariantList& values)
{
    // In place of a name search still waiting for the typed text.
    PendingSearch::cancel(FindName);
    // Every student, or every account: from the names kept in memory, in the order the
    // reading below and the list's sort would give.
    if (values.isEmpty() && (condition.isEmpty() || condition == QLatin1String("ID > 0"))) {
        NameIndex::Search every;
        every.onlyAccounts = !condition.isEmpty();
        store().DisplayData(every, ListAccounts, View);
        return;
    }
    QString sql = QStringLiteral("SELECT ID, Last, First FROM Students");
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    // In record order: the list sorts them by name, those of one name in that order.
    sql += QStringLiteral(" ORDER BY rowid");
    store().DisplayData(SqlQuery(sql, values), ListAccounts, View);
}

namespace {
// A column's prefix test: what is typed or chosen matches only itself ("%" and "_" too), in
// either case of every letter.
QString prefixOf(const char* column)
{
    return CaseFold::like(QLatin1String(column));
}
} // namespace

void Data::ShowAll_Action()
{
    listStudents(QStringLiteral("ID > 0"));
}

bool Data::FindName_KeyDown(const QString& key)
{
    if (key == QLatin1String("\t")) {
        FindName->clear();
        return true;
    }
    if (key == QLatin1String("\b")) {
        FindName->clear();
        listStudents(QString());
        return true;
    }
    // Keys that type nothing (Return, arrows, Escape, shortcuts) leave the search as it is.
    if (key.isEmpty() || hasControlCharacter(key))
        return true;
    FindName->setText(FindName->text() + key);
    FindName->selectAll();
    const NameIndex::Search search{FindName->text(),
                                   Srch->text() == QLatin1String("Last") ? NameIndex::Field::Last
                                                                         : NameIndex::Field::First,
                                   CaseFold::Pattern::Escaped};
    PendingSearch::schedule(FindName,
                            [this, search] { store().DisplayData(search, ListAccounts, View); });
    return true;
}

void Data::Srch_Action()
{
    Srch->setText(Srch->text() == QLatin1String("Last") ? QStringLiteral("First")
                                                        : QStringLiteral("Last"));
    FindName->setFocus();
    FindName->clear();
    listStudents(QStringLiteral("ID > 0"));
}

void Data::ShowClass_Action(const QString& item)
{
    listStudents(prefixOf("Teacher"), {KVB::LikePrefix(item)});
}

void Data::ShowGrade_Action(const QString& item)
{
    listStudents(prefixOf("Grade"), {KVB::LikePrefix(item)});
}

void Data::ShowStatus_Action(qint64 item)
{
    const bool chosen = item >= 0 && item < qint64(std::size(kStatusItems));
    const QString code = chosen ? QLatin1String(kStatusItems[item].code) : QString();
    listStudents(prefixOf("Status"), {KVB::LikePrefix(code)});
    if (!chosen || !kStatusItems[item].backedBy)
        return;
    const QString backedBy = QLatin1String(kStatusItems[item].backedBy);
    KVB& rdb = store();
    for (int row = 0; row < ListAccounts->ListCount(); ++row) {
        if (!rdb.ApplicationAccountCheck(ListAccounts->Cell(row, 0), backedBy))
            ListAccounts->setRowTag(row, kMark);
    }
    ListAccounts->viewport()->update();
}

void Data::BevelButton5_Action(const QString& item)
{
    // "Track 0", or the track's number before its name ("3-South").
    const QString track = item.startsWith(QLatin1String("Track "))
                              ? item.mid(6)
                              : item.section(QLatin1Char('-'), 0, 0);
    listStudents(prefixOf("Track"), {KVB::LikePrefix(track)});
}

// ---- Opening an account -------------------------------------------------------------------------

void Data::ListAccounts_DoubleClick()
{
    TurnOnBrowse();
    const qint64 row = ListAccounts->ListIndex();
    if (row < 0) {
        Prompt::beep();
        return;
    }
    ClickedRow = row;
    store().GetSingleRecord(ListAccounts->Cell(row, 0));
    FillFields();
    ShowRate();
    ShowTrack();
    FindName->clear();
}

void Data::PopulateSiblings()
{
    class App& app = App();
    const QStringList fields = app.FamStudents.split(QLatin1Char(':'));
    // A count beyond any number lists no one.
    const qint64 count = Money::readWhole(fields.value(0)).value_or(0);
    Siblings->clear();
    Siblings->addItem(QStringLiteral("...Siblings"));
    Siblingstr.fill(QString());
    for (qint64 n = 1; n <= count; ++n) {
        const QString member = fields.value(n);
        // The popup lists every member; the slots keep the first eleven.
        if (size_t(n - 1) < Siblingstr.size())
            Siblingstr[size_t(n - 1)] = member;
        if (member != app.ID)
            Siblings->addItem(store().GetSibling(member));
    }
    Siblings->setCurrentIndex(0);
}

void Data::Siblings_Change()
{
    if (Siblings->currentIndex() < 0)
        return;
    const QString id = Siblings->currentText().section(QLatin1Char(' '), 0, 0);
    if (Money::readNumber(id) <= 0)
        return;
    // A photo chosen for the student shown before belongs to that student only.
    CurrentImage.clear();
    store().GetSingleRecord(id);
    FillFields();
    ShowRate();
    Siblings->setCurrentIndex(0);
}

// ---- Status and track names ---------------------------------------------------------------------

void Data::ShowRate()
{
    const QString code = Status->text().toUpper();
    for (const StatusName& status : kStatusNames) {
        if (!code.isEmpty() && code == QLatin1String(status.code)) {
            StaticStatus->setText(QLatin1String(status.name));
            return;
        }
    }
    StaticStatus->clear();
    Prompt::beep();
    Prompt::beep();
}

void Data::ShowTrack()
{
    const QString track = Track->text();
    static const QStringList kNamed = {"1", "2", "3", "4", "5", "6"};
    if (kNamed.contains(track)) {
        StaticTrack->setText(App().Tracks[size_t(track.toInt())]);
    } else if (track == QLatin1String("0")) {
        StaticTrack->setText(QStringLiteral("Track Zero"));
    } else if (App().trackYesNo) {
        Track->setFocus();
    } else {
        Track->clear();
    }
}

// ---- Hand-offs ----------------------------------------------------------------------------------

void Data::EmailBtn_Action()
{
    if (email->text().isEmpty()) {
        Prompt::beep();
        return;
    }
    // The single e-mail window reads the address and the account from this form.
    WorkWindows::show(WorkWindows::fetch(QStringLiteral("SingleEmailWnd")));
}

bool Data::hasUnsendableAddress() const
{
    return hasControlCharacter(email->text());
}

// ---- The printed sheet
// ----------------------------------------------------------------------------

void Data::PrintAccountInfo()
{
    const QDateTime now = Dates::now();
    // What the form shows now, edits included; names in place of the status and track codes.
    const std::pair<const char*, QString> lines[] = {
        {"Account ID", ID->text()},
        {"Teacher", Teacher->currentText()},
        {"Status", StaticStatus->text()},
        {"Track", StaticTrack->text()},
        {"Phone", Phone->text()},
        {"Address", Address->text()},
        {"City", City->text()},
        {"State", ST->text()},
        {"Zip", Zip->text()},
        {"Account Balance", Balance->text()},
        {"Last Deposit ", Last_Deposit->text()},
        {"Last Deposit Date", Last_Deposit_Date->text()},
        {"Deposit Total", Deposit_Total->text()},
        {"Last Trans. Date", Last_Transaction_Date->text()},
        {"Lunches", Lunches->text()},
        {"Breakfasts", Breakfasts->text()},
        {"Snacks", Snacks->text()},
        {"Milks", Milks->text()},
        {"Ala Carte", Ala_Carte->text()},
    };
    const QString title = QStringLiteral("Account Information for ") + First->text() +
                          QLatin1Char(' ') + Last->text();
    const QString date = Dates::longDate(now.date());
    const QString time = Dates::longTime(now.time());
    Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("account sheet"),
                    [&](PageGraphics& g) {
                        g.setTextFont(QStringLiteral("Helvetica"));
                        g.setBold(true);
                        g.setTextSize(14);
                        Printing::PRNT(&g, title, 10, 25);
                        Printing::SchoolHeading(&g, 10, date, time);
                        qint64 y = 112;
                        for (const auto& [label, value] : lines) {
                            Printing::PRNT(&g, QLatin1String(label), 10, y);
                            y += 12;
                        }
                        y = 112;
                        for (const auto& [label, value] : lines) {
                            Printing::PRNT(&g, value, 200, y);
                            y += 12;
                        }
                    });
}
