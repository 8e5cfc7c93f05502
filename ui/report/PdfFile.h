#pragma once

#include "ui/handon/HandOn.h"

#include <string>

// Writes the report as a PDF at `path`, on the report's page (A4 portrait), replacing a file there
// whole and atomically (ReplaceFile): a write that fails or is cancelled leaves the file that was
// there, and no other. False when cancelled. Raises IoError.
bool WriteReportPdf(const std::string& path, const ReportSource& source, const ReportFigures& figures,
    const ReportProgress& progress = {});
