#pragma once

#include "engine/records/Period.h"

#include <iosfwd>
#include <string>

// pikuno --export-xlsx OUT.xlsx [FOLDER]: the workbook of a class folder's or a results folder's runs
// in the period, with no display. Says what it wrote on `out` and returns 0; says why not on `err`
// and returns 2 when the folder or its class list cannot be read or the workbook cannot be written,
// and OUT is then as it was.
int ExportWorkbookCommand(
    const std::string& outPath, const std::string& folder, const Period& period, std::ostream& out, std::ostream& err);
