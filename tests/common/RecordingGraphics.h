#pragma once

// A page painter for tests: records what was drawn, where and how, page by page. Text is
// measured as 6 units a character plus 0.6, so a right-aligned text's place is known; a line
// is 12 units high, and the paper's edges lie where a test puts them.

#include "common/Printing.h"

#include <QStringList>

#include <algorithm>
#include <vector>

struct Drawn {
    enum Kind { Text, Line, Picture } kind;
    QString text;
    qint64 x = 0, y = 0, x2 = 0, y2 = 0;
    bool bold = false;
    int page = 1;
    QColor color;
    qint64 penWidth = 0;
    QImage picture;
    int size = 0;
};

class RecordingGraphics : public PageGraphics {
public:
    void setTextFont(const QString& family) override { font = family; }
    void setBold(bool b) override { bold = b; }
    void setTextSize(int points) override { size = points; }
    void drawText(const QString& text, qint64 x, qint64 y) override
    {
        drawn.push_back({Drawn::Text, text, x, y, 0, 0, bold, page, color, penWidth, {}, size});
    }
    double textWidth(const QString& text) override { return 6.0 * text.size() + 0.6; }
    void nextPage() override { ++page; }
    void setPenWidth(qint64 width) override { penWidth = width; }
    void setForeColor(const QColor& c) override { color = c; }
    void drawLine(qint64 x1, qint64 y1, qint64 x2, qint64 y2) override
    {
        drawn.push_back({Drawn::Line, {}, x1, y1, x2, y2, bold, page, color, penWidth, {}, size});
    }
    void drawPicture(const QImage& picture, qint64 x, qint64 y) override
    {
        drawn.push_back(
            {Drawn::Picture, {}, x, y, 0, 0, bold, page, color, penWidth, picture, size});
    }

    double lineSpacing() override { return 12; }
    double paperLeft() override { return left; }
    double paperTop() override { return top; }

    // The first text drawn that equals the given one, or nullptr.
    const Drawn* find(const QString& text) const
    {
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::Text && d.text == text)
                return &d;
        }
        return nullptr;
    }
    int count(const QString& text) const
    {
        int n = 0;
        for (const Drawn& d : drawn)
            n += d.kind == Drawn::Text && d.text == text;
        return n;
    }

    // The texts drawn on one page at one baseline, left to right (empty ones left out).
    QStringList line(int onPage, qint64 y) const
    {
        std::vector<const Drawn*> found;
        for (const Drawn& d : drawn) {
            if (d.kind == Drawn::Text && d.page == onPage && d.y == y && !d.text.isEmpty())
                found.push_back(&d);
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const Drawn* a, const Drawn* b) { return a->x < b->x; });
        QStringList texts;
        for (const Drawn* d : found)
            texts << d->text;
        return texts;
    }

    std::vector<Drawn> drawn;
    QString font;
    bool bold = false;
    int size = 0;
    int page = 1;
    QColor color = Qt::black;
    qint64 penWidth = 0;
    double left = 0;
    double top = 0;
};
