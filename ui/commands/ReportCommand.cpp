/*
 * Writes the PDF report of a records folder from the command line, and holds the steps it shares
 * with the workbook command. StartHandOn gets the module and reads the folder; the command then
 * writes the file and says what it wrote. Failures are worded on `err` where they happen, so a
 * caller that gets nothing from StartHandOn just returns 2.
 */
#include "ui/commands/ReportCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "ui/commands/PracticeCommand.h"
#include "ui/handon/HandOn.h"

#include <cstring>
#include <ostream>

std::optional<HandOnCommand> StartHandOn(
    const std::string& folder, const Period& period, const char* made, std::ostream& err)
{
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        err << "pikuno: " << whyNot.toStdString() << "\n";
        return std::nullopt;
    }
    try {
        // The practice's fluency where one is offered; one that cannot be read is said, and left out.
        const std::optional<PracticeRead> practice = PracticeOfRecordsFolder(folder);
        // Only a warning: the records are still handed on, without the practice.
        if (practice && !practice->error.empty())
            err << "pikuno: 練習の設定を読めないので、練習のことは" << made << "に入れません（" << practice->error
                << "）\n";
        // Points into the local `practice`, so it must not be kept beyond this block; null leaves
        // the practice out.
        const PracticeSetup* setup = practice && practice->error.empty() ? &practice->setup : nullptr;
        return HandOnCommand { handOn, ReadReportSource(folder, period, {}, setup).value() };
    } catch (const IoError& e) {
        err << "pikuno: 記録のフォルダー " << folder << " を読めません（" << UnreadableFolderText(e.Errno()) << "）\n";
    } catch (const ClassListError& e) {
        err << "pikuno: " << e.what() << "\n";
    }
    // Reached only through one of the catches, which has already said why.
    return std::nullopt;
}

void CannotWrite(const std::string& outPath, const std::exception& e, std::ostream& err)
{
    err << "pikuno: " << outPath << " に書き出せません（" << e.what();
    // Only an IoError carries an error number. With ENOENT the system's text, such as "No such
    // file or directory", follows the message after a colon; another exception gives its message
    // alone.
    if (const auto* io = dynamic_cast<const IoError*>(&e))
        err << ": " << std::strerror(io->Errno());
    err << "）\n";
}

int ReportPdfCommand(
    const std::string& outPath, const std::string& folder, const Period& period, std::ostream& out, std::ostream& err)
{
    const std::optional<HandOnCommand> command = StartHandOn(folder, period, "報告", err);
    if (!command)
        return 2;
    try {
        command->handOn->WriteReportPdf(outPath, command->source, FiguresOfReport(command->source), {});
    } catch (const IoError& e) {
        CannotWrite(outPath, e, err);
        return 2;
    }
    // Said after the write has succeeded, so a line on `out` means that the file is there.
    out << outPath << ": " << ReportSummary(command->handOn->ReportPages(command->source), command->source) << "、"
        << folder << "\n";
    return 0;
}
