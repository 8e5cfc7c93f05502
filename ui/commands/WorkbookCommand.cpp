/*
 * Writes a folder's records as a workbook from the command line, starting from StartHandOn as the
 * PDF report does and ending with a summary or a reason.
 */
#include "ui/commands/WorkbookCommand.h"

#include "ui/commands/ReportCommand.h"
#include "ui/handon/HandOn.h"

#include <ostream>

int ExportWorkbookCommand(
    const std::string& outPath, const std::string& folder, const Period& period, std::ostream& out, std::ostream& err)
{
    const std::optional<HandOnCommand> command = StartHandOn(folder, period, "ブック", err);
    if (!command)
        return 2;
    try {
        const auto counts
            = command->handOn->WriteWorkbook(outPath, command->source, FiguresOfReport(command->source), {});
        out << outPath << ": " << WorkbookSummary(command->handOn->WorkbookCountsText(*counts), command->source) << "、"
            << folder << "\n";
        return 0;
    } catch (const std::exception& e) {
        // Any standard exception ends here; CannotWrite adds the system's text when it is an
        // IoError.
        CannotWrite(outPath, e, err);
        return 2;
    }
}
