#pragma once

#include "engine/records/Period.h"

#include <QRectF>

#include <vector>

class QPainter;
struct RunRecord;

// The records window's chart on paper, drawn straight in lines and text on white: the first-try
// percent against the left axis and the median seconds against the right, each run a point in time
// over `days` (the report's, the same on every page), with the window's axes (ChartAxes), colours and
// legend below. Qt Charts would lay out a scene for every page, which made the chart most of what a
// report cost. Runs newest first; without a run with answers, a box that says so.
void DrawPaperChart(
    QPainter& painter, const QRectF& rect, const std::vector<const RunRecord*>& runs, const DaySpan& days);
