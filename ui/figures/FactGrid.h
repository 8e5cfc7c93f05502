#pragma once

#include "ui/figures/FactGridPicture.h"

#include <QWidget>

class FactGrid;

namespace TestHooks {
// What a grid shows, as a test reads it: the numbers on each side, and a cell's mark and fill.
int Extent(const FactGrid& grid);
QString Mark(const FactGrid& grid, int left, int right);
QColor Colour(const FactGrid& grid, int left, int right);
}

// The records window's table of the facts of one operator (FactGridPicture, painted as it is on
// paper), with the counts and times of a cell on hover; for several pupils, the names of those who
// missed a fact or were slow on it. The same for the practice's set: a pupil's stage of each fact,
// or how many of several pupils know it.
class FactGrid : public QWidget {
    Q_OBJECT

public:
    FactGrid(char op, const QString& name, QWidget* parent);

    void SetCells(const std::map<Fact, FactCell>& cells);
    void SetClassCells(const std::map<Fact, ClassFactCell>& cells);
    void SetFluency(const std::vector<FactProgress>& facts);
    void SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils);
    void SetTitle(const QString& title);

    QString ToolTip(int left, int right) const;
    // Where a cell is painted (FactGridPicture::CellRect).
    QRect CellRect(int left, int right) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString FluencyToolTip(int left, int right) const;
    // The picture changed; its size too when `grown`.
    void Changed(bool grown);

    FactGridPicture m_picture;

    friend int TestHooks::Extent(const FactGrid&);
    friend QString TestHooks::Mark(const FactGrid&, int, int);
    friend QColor TestHooks::Colour(const FactGrid&, int, int);
};
