#pragma once

#include "engine/records/ReportSource.h"

#include <functional>
#include <string>

class QPagedPaintDevice;

// The report a teacher hands on, on paper or as a PDF: for a class, first its table and the class's
// fact grids; then an A4 page for each pupil with the figures of their runs, the chart, the fact
// grids with their legend and the facts to practise. Drawn on the GUI thread, a page at a time: the
// chart and the grids are the windows' own, which live there.

// Told after each page with the pages drawn and their number; false cancels.
using ReportProgress = std::function<bool(int done, int total)>;

// The pages the report takes: those of the class (one, more for a class too long for a page), then
// one a pupil.
int ReportPages(const ReportSource& source);

// Draws the report onto a device on which no painter is active, in the device's page size and
// margins. False when cancelled.
bool DrawReport(QPagedPaintDevice& device, const ReportSource& source, bool kanji, const ReportProgress& progress = {});

// Writes the report as a PDF at `path`, A4 portrait, replacing a file there whole and atomically
// (ReplaceFile): a write that fails or is cancelled leaves the file that was there, and no other.
// False when cancelled. Raises IoError.
bool WriteReportPdf(
    const std::string& path, const ReportSource& source, bool kanji, const ReportProgress& progress = {});
