#pragma once

#include "engine/records/ClassRecords.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Records.h"

#include <QColor>
#include <QWidget>

class QPainter;

#include <map>
#include <optional>

// A table of the facts of one operator: the first number down, the second across, each cell
// coloured and marked by how the selected runs went (blue ○ at the first try and fast, orange △ at
// the first try but slow, dark grey × missed), told apart with a red-green colour deficiency and
// without colour at all. The counts and times show on hover.
//
// For several pupils at once, each cell holds instead the number of them who missed the fact or were
// slow on it, in an orange that darkens with their share of the pupils asked it (blue ○ where none
// was); their names show on hover.
class FactGrid : public QWidget {
    Q_OBJECT

public:
    FactGrid(char op, const QString& name, QWidget* parent);

    void SetCells(const std::map<Fact, FactCell>& cells);
    void SetClassCells(const std::map<Fact, ClassFactCell>& cells);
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
    // Paints the grid as the window shows it, in the painter's font, over sizeHint() from the
    // painter's origin: the window and a printed page draw the one grid.
    void Paint(QPainter& painter, const QPalette& palette) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Look {
        QColor fill;
        QColor ink;
        QString mark;
    };
    std::optional<Look> LookOf(int left, int right) const;
    template <typename Cell> void Take(const std::map<Fact, Cell>& cells, std::map<Fact, Cell>& mine);

    char m_op;
    QString m_title;
    bool m_class = false; // showing the pupils' counts
    std::map<Fact, FactCell> m_cells;
    std::map<Fact, ClassFactCell> m_classCells;
    int m_extent = 11;
};

// The legend of the grid's colours and marks, in one notation, for one pupil's runs or for several
// pupils (on paper, without the names that show on hover).
QString FactGridLegend(bool kanji);
QString ClassGridLegend(bool kanji, bool onPaper = false);
