#pragma once

// A page painter that records what a printer would be given: every text with its place, the
// fonts and the page breaks, as text a test compares.

#include "common/Printing.h"

#include <QColor>
#include <QImage>
#include <QString>

class RecordedPage : public PageGraphics {
public:
    QString text;
    void setTextFont(const QString& font) override { text += QStringLiteral("font ") + font + '\n'; }
    void setBold(bool bold) override { text += QLatin1String(bold ? "bold\n" : "plain\n"); }
    void setTextSize(int size) override { text += QStringLiteral("size %1\n").arg(size); }
    void drawText(const QString& t, qint64 x, qint64 y) override
    {
        text += QStringLiteral("%1,%2 %3\n").arg(x).arg(y).arg(t);
    }
    double textWidth(const QString& t) override { return 5.5 * double(t.size()); }
    void nextPage() override { text += QStringLiteral("---- page\n"); }
    void setPenWidth(qint64) override {}
    void setForeColor(const QColor&) override {}
    void drawLine(qint64, qint64, qint64, qint64) override {}
    void drawPicture(const QImage&, qint64, qint64) override {}
};
