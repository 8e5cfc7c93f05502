#pragma once

#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Fluency.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <map>
#include <optional>
#include <utility>

class QPainter;
class QPalette;

// A table of the facts of one operator and how it is painted, with a painter alone: the first
// number down, the second across, each cell coloured and marked by how the runs went (blue ○ at
// the first try and fast, orange △ at the first try but slow, dark grey × missed), told apart with a
// red-green colour deficiency and without colour at all. The records window's grid paints it on the
// screen and the report on paper, where no widget is needed.
//
// For several pupils at once, each cell holds instead the number of them who missed the fact or were
// slow on it, in an orange that darkens with their share of the pupils asked it (blue ○ where none
// was).
//
// For a pupil's own practice, each fact of its set as the records stand: known (blue ◎), being
// learnt (orange △) or not asked yet (grey －); for several pupils, how many of them know each fact,
// in a blue that darkens with their share. Facts outside the set stay empty.
class FactGridPicture {
public:
    explicit FactGridPicture(char op);

    // Keeps the cells of its operator; false when the numbers on the sides stay as they were.
    bool SetCells(const std::map<Fact, FactCell>& cells);
    bool SetClassCells(const std::map<Fact, ClassFactCell>& cells);
    bool SetFluency(const std::vector<FactProgress>& facts);
    // `pupils`: how many pupils the counts are of.
    bool SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils);
    void SetTitle(const QString& title);

    char Op() const { return m_op; }
    // The numbers 0 to Extent() - 1 stand on each side: at least 0 to 10, more when the runs asked
    // more, up to 20.
    int Extent() const { return m_extent; }
    // Showing the pupils' counts.
    bool OfClass() const { return m_class; }
    // Showing the practice's set.
    bool OfFluency() const { return m_fluency; }
    int Pupils() const { return m_pupils; }
    // The cell of a fact, when it was asked.
    const FactCell* Cell(int left, int right) const;
    const ClassFactCell* ClassCell(int left, int right) const;
    const FactProgress* FluencyCell(int left, int right) const;
    const ClassFactFluency* ClassFluencyCell(int left, int right) const;

    struct Look {
        QColor fill;
        QColor ink;
        QString mark;
    };
    // How an asked cell is painted; nothing for one not asked.
    std::optional<Look> LookOf(int left, int right) const;
    // The fill of a cell not asked, on a palette.
    static QColor NotAskedColour(const QPalette& palette);

    // Where a cell is painted. Row -1 holds the numbers across and column -1 the numbers down; the
    // title stands above row -1.
    static QRect CellRect(int left, int right);
    // The fact's numbers (left, right) of the cell at a point; nothing off the cells.
    std::optional<std::pair<int, int>> CellAt(const QPoint& at) const;
    // The whole grid, from the painter's origin.
    QSize Size() const;
    // Paints the grid in the painter's font, its texts in the palette's window text, over Size().
    void Paint(QPainter& painter, const QPalette& palette) const;

private:
    template <typename Of> bool Take(const std::map<Fact, Of>& cells, std::map<Fact, Of>& mine);
    template <typename Of> const Of* Find(const std::map<Fact, Of>& cells, int left, int right) const;

    char m_op;
    QString m_title;
    bool m_class = false;
    bool m_fluency = false;
    int m_pupils = 0;
    std::map<Fact, FactCell> m_cells;
    std::map<Fact, ClassFactCell> m_classCells;
    std::map<Fact, FactProgress> m_fluencyCells;
    std::map<Fact, ClassFactFluency> m_classFluencyCells;
    int m_extent = 11;
};

// The legend of the grid's colours and marks, for one pupil's runs or for several pupils (on paper,
// without the names that show on hover).
QString FactGridLegend();
QString ClassGridLegend(bool onPaper = false);
// The same for a pupil's practice and for several pupils'.
QString FluencyLegend();
QString ClassFluencyLegend(bool onPaper = false);
