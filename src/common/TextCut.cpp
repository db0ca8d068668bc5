/*
 * Backs a cut up to the nearest grapheme boundary, and applies the same cut to a field through its
 * validator.
 */
#include "common/TextCut.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextCut {

QString left(const QString& text, qsizetype units)
{
    if (text.size() <= units)
        return text;
    if (units <= 0)
        return QString();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(units);
    // For a letter and a two-unit emoji cut to 2 units, position 2 lies inside the emoji, so the
    // cut falls back to 1.
    const qsizetype end = characters.isAtBoundary() ? units : characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(end, 0));
}

Limit::Limit(qsizetype units, QObject* parent) : QValidator(parent), m_units(units) {}

QValidator::State Limit::validate(QString& input, int& pos) const
{
    if (input.size() > m_units) {
        input = left(input, m_units);
        pos = std::min(pos, int(input.size()));
    }
    return Acceptable;
}

} // namespace TextCut
