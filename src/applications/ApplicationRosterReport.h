#pragma once

// The roster pages: the roster list as a paged table, with the title, the run date and the
// page number and the eight column headings at the top of every page, one ruled line per
// roster row. Positions are in inches of the page, drawn at 72 units to the inch.

#include "common/ReportPreview.h"

#include <QDate>

class ApplicationRosterReport : public ListReport {
public:
    // The line above the headings; empty prints nothing there.
    QString title;
    // The date printed at the top of every page.
    QDate runDate;

protected:
    qint64 headingHeight() const override;
    qint64 recordHeight() const override;
    qint64 footerHeight() const override;
    void drawHeading(PageGraphics& g, qint64 page) override;
    void drawRecord(PageGraphics& g, ReportDataSource& source, qint64 y) override;
};
