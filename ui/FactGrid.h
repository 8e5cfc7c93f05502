#pragma once

#include "engine/Records.h"

#include <QColor>
#include <QWidget>

#include <map>

// A table of the facts of one operator: the first number down, the second across, each cell
// coloured and marked by how the selected runs went (blue ○ at the first try and fast, orange △ at
// the first try but slow, dark grey × missed), told apart with a red-green colour deficiency and
// without colour at all. The counts and times show on hover.
class FactGrid : public QWidget {
    Q_OBJECT

public:
    FactGrid(char op, const QString& name, QWidget* parent);

    void SetCells(const std::map<Fact, FactCell>& cells);
    void SetTitle(const QString& title);

    // The numbers 0 to Extent() - 1 stand on each side: at least 0 to 10, more when the runs asked
    // more, up to 20.
    int Extent() const { return m_extent; }
    QString Mark(int left, int right) const;
    QColor Colour(int left, int right) const;
    QString ToolTip(int left, int right) const;
    // Where a cell is painted. Row -1 holds the numbers across and column -1 the numbers down; the
    // title stands above row -1.
    QRect CellRect(int left, int right) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    const FactCell* Cell(int left, int right) const;

    char m_op;
    QString m_title;
    std::map<Fact, FactCell> m_cells;
    int m_extent = 11;
};

// The legend of the grid's colours and marks, in one notation.
QString FactGridLegend(bool kanji);
