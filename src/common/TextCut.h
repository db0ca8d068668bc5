#pragma once

// Texts cut to the length a column or a field holds. A cut falls between two characters as a
// reader sees them: never inside a surrogate pair (half an emoji is stored as "?") and never
// between a letter and its accents, so the text may come out a unit or two shorter.

#include <QString>
#include <QValidator>

namespace TextCut {

// The text cut to at most `units` UTF-16 units, at the last character boundary in reach.
QString left(const QString& text, qsizetype units);

// Holds a field's text to `units` UTF-16 units: what is typed or pasted past the limit is
// taken back at once, cut as left() cuts. (A field's own maximum length would cut an emoji in
// half.)
class Limit : public QValidator {
    Q_OBJECT
public:
    Limit(qsizetype units, QObject* parent);
    qsizetype units() const { return m_units; }
    State validate(QString& input, int& pos) const override;

private:
    qsizetype m_units;
};

} // namespace TextCut
