#pragma once

#include "ui/figures/FactGridPicture.h"

#include <QWidget>

#include <utility>
#include <vector>

class FactGrid;

class QAccessibleInterface;

namespace TestHooks {
// What a grid shows, as a test reads it: the numbers on each side, and a cell's mark and fill.
int Extent(const FactGrid& grid);
QString Mark(const FactGrid& grid, int left, int right);
QColor Colour(const FactGrid& grid, int left, int right);
}

// The records window's table of the facts of one operator (FactGridPicture, painted as it is on
// paper), with the counts and times of a cell on hover; for several pupils, the names of those who
// missed a fact or were slow on it. The same for the practice's set: a pupil's stage of each fact,
// or how many of several pupils know it. The keyboard reaches every cell: the grid takes the focus,
// the arrow keys (Home, End, Ctrl with them) move a cell with the focus, which shows the same words
// as a hover; assistive tools read it as a table of cells, each named by its fact and what it shows.
class FactGrid : public QWidget {
    Q_OBJECT

public:
    FactGrid(char op, const QString& name, QWidget* parent);
    ~FactGrid() override;

    void SetCells(const std::map<Fact, FactCell>& cells);
    void SetClassCells(const std::map<Fact, ClassFactCell>& cells);
    void SetFluency(const std::vector<FactProgress>& facts);
    void SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils);
    void SetTitle(const QString& title);
    const QString& Title() const { return m_title; }

    // The numbers 0 to Extent() - 1 stand on each side.
    int Extent() const { return m_picture.Extent(); }
    QString ToolTip(int left, int right) const;
    // A cell as a reader names it: its fact and its mark ("3+4 ○", "7+5 2").
    QString CellName(int left, int right) const;
    // Where a cell is painted (FactGridPicture::CellRect).
    QRect CellRect(int left, int right) const;
    // The cell with the keyboard's focus: the first number, the second.
    std::pair<int, int> Current() const { return m_current; }
    void SetCurrent(int left, int right);
    // The interface assistive tools read a cell through, made once for each cell.
    QAccessibleInterface* CellInterface(int left, int right) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override; // never cut: the window scrolls instead

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString FluencyToolTip(int left, int right) const;
    // The picture changed; its size too when `grown`.
    void Changed(bool grown);
    // The words of the current cell where the keyboard put it, and to assistive tools.
    void TellCurrent();
    void ShowCurrentTip();
    void ForgetCellInterfaces();

    FactGridPicture m_picture;
    QString m_title;
    std::pair<int, int> m_current { 0, 0 };
    mutable std::vector<unsigned> m_cellIds; // QAccessible::Id of each cell's interface, 0 before it is made

    friend int TestHooks::Extent(const FactGrid&);
    friend QString TestHooks::Mark(const FactGrid&, int, int);
    friend QColor TestHooks::Colour(const FactGrid&, int, int);
};
