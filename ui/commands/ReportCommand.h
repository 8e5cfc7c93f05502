#pragma once

#include "engine/records/Period.h"
#include "engine/records/ReportSource.h"

#include <iosfwd>
#include <optional>
#include <string>

class HandOn;

// pikuno --report-pdf OUT [FOLDER]: the report of a class folder's or a results folder's runs in the
// period written to OUT as a PDF, on the application made for it (no display needed). Says on `out`
// what it wrote and returns 0; says on `err` why not and returns 2 when the folder or its class list
// cannot be read or OUT cannot be written, and OUT is then as it was.
int ReportPdfCommand(
    const std::string& outPath, const std::string& folder, const Period& period, std::ostream& out, std::ostream& err);

// What the two commands that hand records on start from: the module, and the folder read over the
// period, with the practice's fluency where the teacher offers the practice (PracticeOfRecordsFolder);
// nothing when either cannot be had (a missing module, a folder that cannot be listed, a class list
// that cannot be read), and `err` says why. A practice whose setup cannot be read is left out of what
// is `made` ("報告", "ブック"), and `err` says so.
struct HandOnCommand {
    HandOn* handOn;
    ReportSource source;
};
std::optional<HandOnCommand> StartHandOn(
    const std::string& folder, const Period& period, const char* made, std::ostream& err);
// Why OUT could not be written, on `err`.
void CannotWrite(const std::string& outPath, const std::exception& e, std::ostream& err);
