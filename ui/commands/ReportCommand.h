#pragma once

#include <iosfwd>
#include <string>

// pikuno --report-pdf OUT [FOLDER]: the report of every run of a class folder or a results folder
// written to OUT as a PDF in the notation given, on the application made for it (no display
// needed). Says on `out` what it wrote and returns 0; says on `err` why not and returns 2 when the
// folder cannot be read or OUT cannot be written, and OUT is then as it was.
int ReportPdfCommand(
    const std::string& outPath, const std::string& folder, bool kanji, std::ostream& out, std::ostream& err);
