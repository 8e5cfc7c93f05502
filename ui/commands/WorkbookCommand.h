#pragma once

#include <iosfwd>
#include <string>

// pikuno --export-xlsx OUT.xlsx [FOLDER]: the workbook of every run of a class folder or a results
// folder, its headers in the notation given, with no display. Says what it wrote on `out` and
// returns 0; says why not on `err` and returns 2 when the folder cannot be read or the workbook
// cannot be written, and OUT is then as it was.
int ExportWorkbookCommand(
    const std::string& outPath, const std::string& folder, bool kanji, std::ostream& out, std::ostream& err);
