#include "applications/ApplicationRosterReport.h"

#include "common/Dates.h"
#include "common/Printing.h"

#include <cmath>

namespace {

// Inches to page units.
qint64 at(double inches)
{
    return qint64(std::lround(inches * 72));
}

// A text item: its box in inches from the top-left corner of its section.
struct Item {
    const char* field; // the data field it prints, or its fixed text for a label
    double left, top, width, height;
    Qt::Alignment align;
    int size;
    bool bold;
};

// The column headings of the page header.
const Item kHeadings[] = {
    {"Name", 0.24, 0.62, 1.12, 0.23, Qt::AlignLeft, 12, true},
    {"Teacher", 1.73, 0.62, 1.05, 0.23, Qt::AlignLeft, 12, true},
    {"Grade", 2.90, 0.62, 0.62, 0.23, Qt::AlignLeft, 12, true},
    {"Status", 3.73, 0.62, 0.50, 0.23, Qt::AlignLeft, 12, true},
    {"Method", 4.63, 0.62, 0.62, 0.23, Qt::AlignHCenter, 12, true},
    {"Cert Date", 5.63, 0.62, 0.62, 0.23, Qt::AlignLeft, 12, true},
    {"Change Date", 6.52, 0.62, 0.83, 0.23, Qt::AlignLeft, 12, true},
    {"Select", 7.59, 0.62, 0.46, 0.23, Qt::AlignLeft, 12, true},
};

// The fields of one roster row.
const Item kFields[] = {
    {"Name", 0.24, 0.03, 1.25, 0.25, Qt::AlignLeft, 12, false},
    {"Teacher", 1.66, 0.03, 1.12, 0.23, Qt::AlignLeft, 12, false},
    {"Grade", 2.90, 0.03, 0.75, 0.23, Qt::AlignLeft, 12, false},
    {"Status", 3.82, 0.02, 0.25, 0.23, Qt::AlignHCenter, 12, false},
    {"Method", 4.32, 0.03, 1.25, 0.23, Qt::AlignHCenter, 12, false},
    {"CertDate", 5.64, 0.02, 0.83, 0.23, Qt::AlignLeft, 12, false},
    {"ChangeDate", 6.53, 0.02, 1.00, 0.23, Qt::AlignLeft, 12, false},
    {"Select", 7.60, 0.02, 0.38, 0.23, Qt::AlignLeft, 12, false},
};

const Item kTitle{"", 0.24, 0.24, 6.23, 0.31, Qt::AlignHCenter, 16, false};
const Item kDate{"", 7.32, 0.24, 0.83, 0.21, Qt::AlignLeft, 12, false};
const Item kPageWord{"Page", 6.89, 0.44, 0.75, 0.21, Qt::AlignRight, 12, false};
const Item kPageNumber{"", 7.69, 0.45, 0.62, 0.21, Qt::AlignLeft, 12, false};

// Draws the text in the item's box, one line, vertically centred, offset by top points.
void draw(PageGraphics& g, const Item& item, const QString& text, qint64 top)
{
    if (text.isEmpty())
        return;
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setTextSize(item.size);
    g.setBold(item.bold);
    const double width = g.textWidth(text);
    double x = item.left * 72;
    if (item.align & Qt::AlignHCenter)
        x += (item.width * 72 - width) / 2;
    else if (item.align & Qt::AlignRight)
        x += item.width * 72 - width;
    // The baseline that centres a line of capitals in the box.
    const double baseline = (item.top + item.height / 2) * 72 + item.size * 0.35;
    g.drawText(text, qint64(std::lround(x)), top + qint64(std::lround(baseline)));
}

// The rule across the page at this height (inches) of a section.
void rule(PageGraphics& g, double inches, qint64 top)
{
    g.setForeColor(Qt::black);
    g.setPenWidth(1);
    g.drawLine(at(0.05), top + at(inches), at(8.05), top + at(inches));
}

} // namespace

qint64 ApplicationRosterReport::headingHeight() const
{
    return at(0.87);
}

qint64 ApplicationRosterReport::recordHeight() const
{
    return at(0.28);
}

qint64 ApplicationRosterReport::footerHeight() const
{
    return at(0.34);
}

void ApplicationRosterReport::drawHeading(PageGraphics& g, qint64 page)
{
    for (const Item& heading : kHeadings)
        draw(g, heading, QLatin1String(heading.field), 0);
    draw(g, kTitle, title, 0);
    rule(g, 0.85, 0);
    draw(g, kDate, Dates::shortDate(runDate), 0);
    draw(g, kPageNumber, QString::number(page), 0);
    draw(g, kPageWord, QLatin1String(kPageWord.field), 0);
}

void ApplicationRosterReport::drawRecord(PageGraphics& g, ReportDataSource& source, qint64 y)
{
    for (const Item& field : kFields)
        draw(g, field, source.Field(QLatin1String(field.field)).toString(), y);
    rule(g, 0.23, y);
}
