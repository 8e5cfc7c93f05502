#pragma once

#include "ui/handon/HandOn.h"

#include <QPageLayout>

#include <functional>

class QPagedPaintDevice;

// The report's pages, on paper or as a PDF: for a class, first its table and the class's fact grids;
// then an A4 page for each pupil with the figures of their runs, the chart, the fact grids with
// their legend and the facts to practise. Laid out in points, so that it holds at every resolution
// and page size. Drawn on the GUI thread, a page at a time: painting stays there.

// The report's page: A4 portrait with margins of 15 mm.
inline constexpr double kReportMarginMm = 15.0;
QPageLayout ReportPageLayout();

// The pages the report takes on its page: those of the class (one, more for a class too long for a
// page), then one a pupil.
int ReportPages(const ReportSource& source);

// Draws the report with its figures onto a device on which no painter is active, in the device's
// page size and margins. False when `progress` cancels, after `cancelled` has had its say (a printer
// is to take not a page more).
bool DrawReport(QPagedPaintDevice& device, const ReportSource& source, const ReportFigures& figures,
    const ReportProgress& progress = {}, const std::function<void()>& cancelled = {});
