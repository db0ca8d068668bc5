#pragma once

// What the store and the shared helpers need of a list control: rows of text cells, a tag per
// row, headings, visibility and text size. Adapters give the program's list widgets this shape,
// so an operation that fills or reads a list works on whichever widget a window uses.

#include "common/ListModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QTableWidget;
class QTreeWidget;
class SortableListbox;

class ListControl {
public:
    virtual ~ListControl() = default;

    // The widget's object name (export files are named after it).
    virtual QString name() const = 0;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual void removeAllRows() = 0;
    // Replaces every row by rows given column by column (cells past the list's columns are
    // dropped), with one change notice where the widget allows.
    virtual void fillRows(ListModel::Rows rows);
    // Appends a row whose first cell holds the text; lastIndex() is then that row.
    virtual void addRow(const QString& firstCell) = 0;
    virtual int lastIndex() const = 0;
    // Appends many rows in one pass (cells from the first column on, and the row's tag), so a
    // long list is filled without a change notice per row.
    struct NewRow {
        QStringList cells;
        QVariant tag;
    };
    virtual void addRows(const std::vector<NewRow>& rows);
    // The same for rows read column by column, as the store's long reads give them.
    virtual void addColumns(ListModel::Rows rows);
    // Cells outside the list read as empty; writes outside it are ignored.
    virtual QString cell(int row, int column) const = 0;
    virtual void setCell(int row, int column, const QString& text) = 0;
    virtual QVariant rowTag(int row) const = 0;
    virtual void setRowTag(int row, const QVariant& tag) = 0;
    virtual bool headingsVisible() const = 0;
    virtual QString heading(int column) const = 0;
    virtual int textSize() const = 0;
    virtual void setTextSize(int points) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void sortByColumn(int column) = 0;
    virtual void redraw() = 0;
};

// A SortableListbox: its rows live in its model, so a batch goes in with one change notice.
class SortableList : public ListControl {
public:
    explicit SortableList(SortableListbox& list) : m_list(list) {}
    QString name() const override;
    int rowCount() const override;
    int columnCount() const override;
    void removeAllRows() override;
    void fillRows(ListModel::Rows rows) override;
    void addRow(const QString& firstCell) override;
    void addRows(const std::vector<NewRow>& rows) override;
    void addColumns(ListModel::Rows rows) override;
    int lastIndex() const override { return rowCount() - 1; }
    QString cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    QVariant rowTag(int row) const override;
    void setRowTag(int row, const QVariant& tag) override;
    bool headingsVisible() const override;
    QString heading(int column) const override;
    int textSize() const override;
    void setTextSize(int points) override;
    void setVisible(bool visible) override;
    void sortByColumn(int column) override;
    void redraw() override;
    SortableListbox& list() const { return m_list; }

private:
    bool inside(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
    }
    SortableListbox& m_list;
};

// A list on one of the item widgets: a QTableWidget (rows are table rows, the tag rides on
// the first cell) or a QTreeWidget used flat (rows are top-level items).
template <class Widget> class WidgetList : public ListControl {
public:
    explicit WidgetList(Widget& widget) : m_widget(widget) {}
    QString name() const override { return m_widget.objectName(); }
    int rowCount() const override;
    int columnCount() const override { return m_widget.columnCount(); }
    void removeAllRows() override;
    void addRow(const QString& firstCell) override;
    void addRows(const std::vector<NewRow>& rows) override;
    int lastIndex() const override { return rowCount() - 1; }
    QString cell(int row, int column) const override;
    void setCell(int row, int column, const QString& text) override;
    QVariant rowTag(int row) const override;
    void setRowTag(int row, const QVariant& tag) override;
    bool headingsVisible() const override;
    QString heading(int column) const override;
    int textSize() const override { return m_widget.font().pointSize(); }
    void setTextSize(int points) override;
    void setVisible(bool visible) override { m_widget.setVisible(visible); }
    void sortByColumn(int column) override;
    void redraw() override;

private:
    bool inside(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
    }
    Widget& m_widget;
};

// Defined for these two widgets only, in ListControl.cpp.
extern template class WidgetList<QTableWidget>;
extern template class WidgetList<QTreeWidget>;
using TableWidgetList = WidgetList<QTableWidget>;
using TreeWidgetList = WidgetList<QTreeWidget>;
