#pragma once

// A one-column list of names under a heading, as the teacher and grade lists are: one row
// selected at a time, and rows the user reorders by dragging them within the list. A row
// dropped on another lands before or after it, never inside it.

#include <QStringList>
#include <QTreeWidget>

class NameList : public QTreeWidget {
    Q_OBJECT
public:
    explicit NameList(QWidget* parent = nullptr);

    qint64 ListCount() const { return topLevelItemCount(); }
    QStringList rows() const;
    void AddRow(const QString& name);
    void DeleteAllRows() { clear(); }
    // Moves a row to another place; the rows between shift by one. The row stays selected.
    void moveRow(int from, int to);
    // Moves the current row to a point of the list's viewport, as a drop there does: before
    // the row under the point's upper half, after it in its lower half, last below the rows.
    void dropAt(const QPoint& at);

protected:
    void dropEvent(QDropEvent* event) override;
};
