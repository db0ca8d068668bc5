// The List Wizard's printed reports: column lists with their total balance, the master family
// list, label and barcode sheets, letters two or three to a page, and the custom dump. Each
// prints the current list as it stands on screen, row by row in its display order, and
// writes nothing to the store.

#include "lists/Lists.h"

#include "app/App.h"
#include "common/Dates.h"
#include "common/Money.h"
#include "common/Printing.h"
#include "common/QZM.h"
#include "common/ThreeOfNine.h"
#include "lists/ListColumns.h"
#include "store/KVB.h"

#include <QDateTime>
#include <cmath>

namespace {

namespace col = ListColumns;
using ListColumns::sameText;

const QString kHelvetica = QStringLiteral("Helvetica");
// Sets the members of a family in under the family's own line.
const QString kIndent = QStringLiteral("     ");

// A baseline that lands on a half point is cut toward zero, as the label and letter layouts
// place their lines 11.5 points apart.
qint64 cut(double position)
{
    // For example, a label at y = 100 has its second mailing line at 100 - 10 + 11.5 = 101.5,
    // which becomes 101, and its third at 113, so the steps alternate between 11 and 12.
    return Money::clampedWhole<qint64>(position);
}

// "$0.00": a dollar sign, at least one digit before the point, two after; the minus leads.
QString dollars(Money::Cents cents)
{
    // The sign is taken off before formatting so that it can go in front of the dollar sign: -1250
    // cents gives "-$12.50".
    const QString amount = QStringLiteral("$") + Money::fixedText(cents < 0 ? -cents : cents);
    return cents < 0 ? QLatin1Char('-') + amount : amount;
}

// The Print Report items that print a column list, with the list columns they pass.
struct ColumnReport {
    // Compared with the chosen menu text through sameText().
    const char* item;
    // Both numbers count list columns from 1, and 0 means no column; StuffWork() subtracts 1 to
    // reach the cell. The phone list's 9 therefore reads cell column 8.
    qint64 first;
    // Besides being printed, this column is added up as money, so it must be one that holds
    // amounts. The pair 5, 5 is a special case that StuffWork() tests for.
    qint64 second;
};
constexpr ColumnReport kColumnReports[] = {
    {"Alpha/Numeric/Phone List", 9, 0},  {"Alpha/Numeric/Balances", 0, 4},
    {"Alpha/Numeric/No Balances", 0, 0}, {"Numeric/Balances/No Names", 5, 5},
    {"4 Col Status/Balances", 6, 4},     {"4 Col Teacher/Balances", 5, 4},
    {"4 Col Track/Balances", 7, 4},      {"3 Col Status/No Balances", 6, 0},
    {"3 Col Teacher/No Balances", 5, 0}, {"3 Col Track/No Balances", 7, 0},
    {"Alpha/Numeric/PIN", 17, 0},        {"Alpha/Numeric/Family ID", 18, 0},
};

} // namespace

// ---- Print Report ---------------------------------------------------------------------------

void Lists::BtnPrintReport_Action(const QString& text)
{
    // TrackFlag has to be set before the list is built, because StuffFamilyWork() reads it for
    // each member. Both family choices set it, so neither inherits the value of an earlier print.
    if (sameText(text, QStringLiteral("Master Family List"))) {
        TrackFlag = false;
        StuffMasterFamilyList();
    } else if (sameText(text, QStringLiteral("Family List with Tracks"))) {
        TrackFlag = true;
        StuffMasterFamilyList();
    } else if (sameText(text, QStringLiteral("3/Page Message"))) {
        PrintMessage();
    } else if (sameText(text, QStringLiteral("2/Page Message"))) {
        Print2Message();
    } else {
        // "Email Message" prints nothing.
        for (const ColumnReport& report : kColumnReports) {
            if (sameText(text, QLatin1String(report.item))) {
                StuffReport(report.first, report.second);
                break;
            }
        }
    }
    OtherListName->setFocus();
    // Reached on every path, so the button shows its own caption again even when the text matched
    // no report.
    BtnPrintReport->setCaption(QStringLiteral("Print Report"));
}

// ---- Column lists ---------------------------------------------------------------------------

QString Lists::columnReportName() const
{
    // A single typed character does not count as a name. Without a typed name the two parts are
    // joined, so "Lunch" and "Grade 3" would give "Lunch -- Grade 3".
    const QString typed = OtherListName->text();
    if (typed.size() >= 2)
        return typed;
    return ReportType->currentText() + QStringLiteral(" -- ") + Display->text();
}

qint64 Lists::StuffWork(qint64 first, qint64 second)
{
    // The word "class" is needed because App is also the name of the function that returns this
    // object.
    class App& app = App();
    app.ReportName = columnReportName();
    const qint64 rows = STable->ListCount();
    // Room for every row and the total three lines below the last.
    app.StartWork(rows + 3);
    // This pair does not name columns: it asks for the ID and balance alone, without a name. Such
    // rows skip the summing below, so this report never has a total line.
    const bool numeric = first == 5 && second == 5;
    // Summed in whole cents: balances that cancel out leave no total line.
    Money::Cents total = 0;
    for (qint64 r = 1; r <= rows; ++r) {
        const qint64 row = r - 1;
        auto& line = app.Work[size_t(r)];
        line[1] = STable->Cell(row, col::ID);
        if (numeric) {
            line[2] = STable->Cell(row, col::Balance);
            continue;
        }
        line[2] =
            STable->Cell(row, col::Last) + QStringLiteral(", ") + STable->Cell(row, col::First);
        if (first != 0)
            line[3] = STable->Cell(row, first - 1);
        if (second != 0) {
            line[4] = STable->Cell(row, second - 1);
            // The sum is taken from the text just placed on the line, so the total agrees with the
            // printed figures.
            total += Money::toCents(line[4]);
        }
    }
    if (total == 0)
        return rows;
    app.Work[size_t(rows + 3)][1] = QStringLiteral("TOTAL LIST BALANCE = ") + dollars(total);
    return rows + 3;
}

void Lists::StuffReport(qint64 first, qint64 second)
{
    const qint64 lines = StuffWork(first, second);
    // Kept apart from the line count, which may include the total's three extra lines, so that
    // ReportBody() gets the true number of rows. The table is filled before printing starts.
    const qint64 entries = STable->ListCount();
    Printing::Print(Printing::Start::Printer, QStringLiteral("The list"),
                    [lines, entries](PageGraphics& g) { App().ReportBody(g, lines, entries); });
}

// ---- Master family list ---------------------------------------------------------------------

qint64 Lists::StuffFamilyWork()
{
    class App& app = App();
    KVB& store = *app.RDB;
    app.ReportName = QStringLiteral("Master Family List");
    const qint64 rows = STable->ListCount();
    // Only a first guess, as members add lines of their own; the helper below enlarges the table
    // when needed.
    app.StartWork(rows);
    qint64 n = 0;
    // Hands out the next line of the table, counting from 1. Growing the table can move it in
    // memory, so a returned reference is good only until the next call: finish one line before
    // asking for another. If n reaches the current size, say 8, the table grows to 16.
    const auto line = [&app, &n]() -> std::array<QString, App::kWorkColumns>& {
        ++n;
        if (n >= qint64(app.Work.size()))
            app.Work.resize(size_t(n) * 2);
        return app.Work[size_t(n)];
    };
    for (qint64 row = 0; row < rows && !app.quitRequested(); ++row) {
        const QString familyID = STable->Cell(row, col::ID);
        auto& family = line();
        family[1] = familyID;
        family[2] =
            STable->Cell(row, col::Last) + QStringLiteral(", ") + STable->Cell(row, col::First);
        // A student's number is no family's: a student row prints its line alone.
        if (!sameText(STable->Cell(row, col::Type), QStringLiteral("F")))
            continue;
        // FamilyGet() leaves its result in App's fields, so the ID is emptied first to make a
        // family that was not found recognisable.
        app.FamID.clear();
        store.FamilyGet(familyID);
        // A family no longer stored has no members here, never the previous family's.
        if (app.quitRequested() || app.FamID.isEmpty())
            continue;
        // The text is a count followed by the member IDs, parted by colons. For "2:101:102" the
        // count is 2, last is 3, and k = 2 and 3 read fields 1 and 2. A count of 0 gives last = 1
        // and no members, and a count smaller than the list leaves the remaining IDs out.
        const QStringList fields = app.FamStudents.split(QLatin1Char(':'));
        const double count = Money::readNumber(fields.value(0));
        // Fields past the end of the list name no one, however many the count claims.
        const qint64 last = std::min<qint64>(qint64(count) + 1, fields.size());
        for (qint64 k = 2; k <= last; ++k) {
            const QString memberID = fields.at(k - 1);
            // A listed ID with no student stored gets no line. The check comes before
            // GetSingleRecord(), whose results are read from App's shared fields just below.
            if (store.CountStudentCursor(SqlQuery(
                    QStringLiteral("Select ID from Students where ID = ?"), {memberID})) < 1)
                continue;
            store.GetSingleRecord(memberID);
            // Leaves only the member loop; the condition of the outer loop then ends that one too.
            if (app.quitRequested())
                break;
            auto& member = line();
            member[1] = memberID;
            member[2] = kIndent + app.Last + QStringLiteral(", ") + app.First;
            if (TrackFlag) {
                // The stored track is text that serves as an index into the track names. A number
                // below 0 or past the end prints an empty track instead of reading outside the
                // table.
                const qint64 track = Money::clampedRead(app.Track);
                member[3] = track >= 0 && track < qint64(app.Tracks.size())
                                ? app.Tracks[size_t(track)]
                                : QString();
            }
        }
    }
    return n;
}

void Lists::StuffMasterFamilyList()
{
    const qint64 n = StuffFamilyWork();
    // A quit can leave the table half filled, so nothing is printed then.
    if (App().quitRequested())
        return;
    // Lines and entries are the same number here: families and members are counted together.
    Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("The Master Family List"),
                    [n](PageGraphics& g) { App().ReportBody(g, n, n); });
}

// ---- Label and barcode sheets ---------------------------------------------------------------

void Lists::BtnBarcodes_Action()
{
    BarcodeLabels(QStringLiteral("Barcodes"));
}

void Lists::BtnLagels_Action(const QString& text)
{
    // Only these three texts may pass, because DrawLabels() treats any kind it does not recognise
    // as account labels. Any other text prints nothing, and the caption is still put back.
    for (const char* kind :
         {"Mailing Labels", "Account Info Labels", "Account Info Labels with PIN"}) {
        if (text == QLatin1String(kind)) {
            BarcodeLabels(text);
            break;
        }
    }
    BtnLagels->setCaption(QStringLiteral("Labels"));
}

void Lists::BarcodeLabels(const QString& kind)
{
    // Title and date are read once, before printing, so all sheets carry the same ones. The
    // drawing function refers to these locals and may only be run while this call lasts.
    const QString title = OtherListName->text();
    const QDate today = Dates::today();
    Printing::Print(Printing::Start::PageSetup, QStringLiteral("The labels"),
                    [&](PageGraphics& g) { DrawLabels(g, kind, title, today); });
}

void Lists::DrawLabels(PageGraphics& g, const QString& kind, const QString& title,
                       const QDate& today)
{
    class App& app = App();
    // Thirty labels a sheet, three columns of ten, filled down each column first.
    const qint64 left = qint64(g.paperLeft()) + 20;
    const qint64 top = qint64(g.paperTop()) + 47;
    const qint64 columnX[] = {16, 216, 414};
    const QString date = Dates::shortDate(today);
    const qint64 rows = STable->ListCount();
    g.setTextFont(kHelvetica);
    g.setBold(false);
    for (qint64 k = 1; k <= rows; ++k) {
        const qint64 row = k - 1;
        const auto cell = [this, row](int column) { return STable->Cell(row, column); };
        // Label 11 has (10 / 10) % 3 = 1, so it heads the second column at offset 216. Label 31
        // gives 0 again and starts the next sheet at the top left.
        const qint64 x = left + columnX[((k - 1) / 10) % 3];
        const qint64 y = top + 72 * ((k - 1) % 10);
        // Centres text on x + 50: a text 80 wide starts at x + 10.
        const auto centred = [&g, x](const QString& text, qint64 baseline) {
            const double width = std::floor(g.textWidth(text));
            Printing::PRNT(&g, text, qint64(double(x) + 50 - width / 2), baseline);
        };
        if (kind == QLatin1String("Barcodes")) {
            g.setTextSize(7);
            centred(app.SchoolName.toUpper() + QStringLiteral("--") + cell(col::Class), y - 15);
            g.setTextSize(10);
            centred(cell(col::First).toUpper() + QLatin1Char(' ') + cell(col::Last) +
                        QStringLiteral("    #") + cell(col::ID),
                    y - 5);
            const QString id = cell(col::ID);
            // The start moves left by 7 for each character, so longer numbers spread both ways:
            // four characters start at x + 2, six at x - 12. Horizontal and Verticle shift only
            // the bars on these sheets, not the text above them.
            ThreeOfNine::PrintBarcode(g, id, x + 30 - 7 * id.size() + app.Horizontal,
                                      y - 10 + app.Verticle);
        } else if (kind == QLatin1String("Mailing Labels")) {
            g.setTextSize(10);
            g.setBold(false);
            const QString lines[] = {
                title,
                cell(col::First) + QLatin1Char(' ') + cell(col::Last),
                cell(col::Address),
                cell(col::City) + QLatin1Char(' ') + cell(col::State) + QLatin1Char(' ') +
                    cell(col::Zip),
            };
            for (int j = 0; j < 4; ++j)
                Printing::PRNT(&g, lines[j], x - 20, cut(double(y) - 10 + 11.5 * j));
        } else {
            // Both account kinds share this branch. The one flag picks caption and value together,
            // so a PIN is never printed under "Class:".
            const bool withPIN = kind == QLatin1String("Account Info Labels with PIN");
            g.setTextSize(9);
            const QString captions[] = {QStringLiteral("Account#:"), QStringLiteral("Name:"),
                                        withPIN ? QStringLiteral("PIN:") : QStringLiteral("Class:"),
                                        QStringLiteral("Date:"), QStringLiteral("Balance:")};
            const QString values[] = {cell(col::ID) + QStringLiteral("--") + app.SchoolName,
                                      cell(col::First) + QLatin1Char(' ') + cell(col::Last),
                                      cell(withPIN ? col::PIN : col::Class), date,
                                      cell(col::Balance)};
            for (int j = 0; j < 5; ++j)
                Printing::PrintLft(&g, captions[j], x - 84, cut(double(y) - 13 + 11.5 * j));
            for (int j = 0; j < 5; ++j)
                Printing::PRNT(&g, values[j], x + 20, cut(double(y) - 13 + 11.5 * j));
        }
        // The sheet is turned only if another label follows: 30 rows fill one sheet without a
        // blank one after it, and 31 rows begin a second.
        if (k % 30 == 0 && k < rows)
            g.nextPage();
    }
}

// ---- Letters ----------------------------------------------------------------------------------

void Lists::PrintMessage()
{
    // Read before the printing starts, since DrawMessages() takes the letter's text from App's
    // msgtext.
    QZM::ReadMessage();
    const QDate date = Dates::today();
    Printing::Print(Printing::Start::PageSetup, QStringLiteral("The letters"),
                    [&](PageGraphics& g) { DrawMessages(g, 3, date); });
}

void Lists::Print2Message()
{
    // Follows the same path as PrintMessage(), with two letters to a page instead of three.
    QZM::ReadMessage();
    const QDate date = Dates::today();
    Printing::Print(Printing::Start::PageSetup, QStringLiteral("The letters"),
                    [&](PageGraphics& g) { DrawMessages(g, 2, date); });
}

void Lists::DrawMessages(PageGraphics& g, int perPage, const QDate& date)
{
    class App& app = App();
    static const qint64 threeOffsets[] = {45, 309, 573};
    static const qint64 twoOffsets[] = {45, 445};
    // perPage must be 2 or 3, as it also indexes the chosen table. Three letters stand 264 apart
    // and two stand 400 apart.
    const qint64* offsets = perPage == 3 ? threeOffsets : twoOffsets;
    const QString dateText = Dates::shortDate(date);
    const qint64 rows = STable->ListCount();
    const qint64 X = qint64(g.paperLeft()) + 62;
    const qint64 Y0 = qint64(g.paperTop()) + 10;
    for (qint64 k = 1; k <= rows; ++k) {
        const qint64 row = k - 1;
        const auto cell = [this, row](int column) { return STable->Cell(row, column); };
        // With three to a page, row 4 gives index 0 and goes to the top of the page turned after
        // row 3.
        const qint64 Y = Y0 + offsets[(k - 1) % perPage];
        // Takes a distance below the letter's first line. With Y = 55, the name line is at 55 - 13
        // + 11.5 = 53.5, cut to 53.
        const auto baseline = [Y](double below) { return cut(double(Y) - 13 + below); };
        g.setTextFont(kHelvetica);
        g.setTextSize(10);
        g.setBold(false);
        Printing::PrintLft(&g, QStringLiteral("Account#:"), X - 54, baseline(0));
        Printing::PrintLft(&g, QStringLiteral("Name:"), X - 54, baseline(11.5));
        Printing::PrintLft(&g, QStringLiteral("Class:"), X - 54, baseline(23));
        Printing::PrintLft(&g, QStringLiteral("Date:"), X + 250, baseline(23));
        Printing::PrintLft(&g, QStringLiteral("Balance:"), X - 54, baseline(34.5));
        Printing::PRNT(&g, cell(col::ID) + QStringLiteral("--") + app.SchoolName, X + 50,
                       baseline(0));
        Printing::PRNT(&g, cell(col::First) + QStringLiteral("  ") + cell(col::Last), X + 50,
                       baseline(11.5));
        Printing::PRNT(&g, cell(col::Class), X + 50, baseline(23));
        Printing::PRNT(&g, dateText, X + 350, baseline(23));
        Printing::PRNT(&g, cell(col::Balance), X + 50, baseline(34.5));
        // The message starts 69 below the first line, six line steps of 11.5, and wraps at a width
        // of 500. The printer adjustments apply to this text only; the heading lines above stay
        // where they are.
        g.drawWrappedText(app.msgtext, X - 15 + app.Horizontal, baseline(69) + app.Verticle, 500);
        if (k % perPage == 0 && k < rows)
            g.nextPage();
    }
}

// ---- Custom dump ------------------------------------------------------------------------------

void Lists::FigureColumns()
{
    // Clears the earlier choice. Columns 0 to 2 are left alone because the dump always marks them
    // itself.
    for (qint64 k = 3; k <= 13; ++k)
        column[size_t(k)] = 0;
    for (QComboBox* field : RepField) {
        // Row 0, "None", and the -1 of a field with nothing selected both fall outside the range
        // and mark nothing. The same choice in two fields marks its column once, and the columns
        // print in list order, not in field order.
        const int chosen = field->currentIndex();
        if (chosen >= 1 && chosen <= 11)
            column[size_t(chosen + 2)] = 1;
    }
}

void Lists::CustomDump()
{
    // The other marks are used as they stand, so FigureColumns() has to run beforehand for a new
    // choice to count.
    column[0] = column[1] = column[2] = 1;
    // The time is taken once, when drawing begins, so every page shows the same stamp.
    Printing::Print(Printing::Start::AppPageSetup, QStringLiteral("The list"),
                    [this](PageGraphics& g) { DrawCustomDump(g, Dates::now()); });
}

void Lists::DrawCustomDump(PageGraphics& g, const QDateTime& when)
{
    class App& app = App();
    column[0] = column[1] = column[2] = 1;
    const QString title = OtherListName->text();
    const QString stamp =
        Dates::longDate(when.date()) + QStringLiteral("  ") + Dates::longTime(when.time());
    // The font must be set before the widths are measured below, or the columns would be spaced
    // for different text.
    g.setTextFont(kHelvetica);
    g.setBold(false);
    g.setTextSize(10);
    qint64 page = 1;
    const qint64 rows = STable->ListCount();
    constexpr int kColumns = 13; // list columns 0 to 12 are printed

    // Each marked column is as wide as its widest cell plus a gap of 8.
    qint64 edges[kColumns] = {};
    qint64 running = 0;
    for (int k = 0; k < kColumns; ++k) {
        if (column[size_t(k)] != 1)
            continue;
        qint64 widest = 0;
        // All rows are measured, not just those of the first page, so the columns line up on every
        // page.
        for (qint64 row = 0; row < rows; ++row)
            widest = std::max(widest, qint64(g.textWidth(STable->Cell(row, k))));
        // Holds where the next marked column starts. Widths of 40, 60 and 50 give edges of 48, 116
        // and 174, so the second column starts at 48 and the third at 116. An unmarked column
        // keeps 0.
        edges[k] = running + widest + 8;
        running = edges[k];
    }

    // Turns bold off again before it returns, so the rows after it print plain. It sees the
    // current page number because it refers to the variable; the entry count appears on the first
    // page only.
    const auto heading = [&](bool first) {
        g.setBold(true);
        Printing::PRNT(&g, title, 0, 10);
        Printing::PRNT(&g, app.SchoolName, 0, 22);
        g.setBold(false);
        Printing::PRNT(&g, stamp, 0, 34);
        Printing::PRNT(&g, QStringLiteral("Page ") + QString::number(page), 0, 46);
        if (first)
            Printing::PRNT(&g, QStringLiteral("Entries = ") + QString::number(rows), 400, 46);
    };
    heading(true);
    qint64 y = 78;
    for (qint64 q = 1; q <= rows; ++q) {
        // Tested before the row is drawn, so a page is begun only when a row is there to fill it.
        // Rows 1 to 52 go on the first page, and row 53 opens the second.
        if (q % 53 == 0) {
            g.nextPage();
            ++page;
            heading(false);
            y = 78;
        }
        int previous = 0;
        for (int k = 0; k < kColumns; ++k) {
            if (column[size_t(k)] != 1)
                continue;
            // A column starts at the edge of the last marked one, not simply of its neighbour:
            // with 0, 1, 2 and 5 marked, column 5 starts at edges[2].
            const qint64 x = k == 0 ? 0 : edges[previous];
            Printing::PRNT(&g, STable->Cell(q - 1, k), x, y);
            previous = k;
        }
        y += 12;
    }
}
