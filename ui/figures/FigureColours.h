#pragma once

// The two colours of the records' figures, wherever they are drawn: in the fact grids a first try
// (blue) and a slow one (orange), in the chart the first-try percent (blue) and the median seconds
// (orange), on the screen and on paper. Blue and orange stay apart for a red-green colour
// deficiency.

#include <QColor>

inline const QColor kFiguresBlue { 0, 114, 178 };
inline const QColor kFiguresOrange { 230, 159, 0 };
