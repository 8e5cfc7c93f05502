#include "ui/commands/ReportCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "ui/handon/HandOn.h"

#include <cstring>
#include <ostream>

std::optional<HandOnCommand> StartHandOn(const std::string& folder, const Period& period, std::ostream& err)
{
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        err << "pikuno: " << whyNot.toStdString() << "\n";
        return std::nullopt;
    }
    try {
        return HandOnCommand { handOn, ReadReportSource(folder, period).value() };
    } catch (const IoError& e) {
        err << "pikuno: 記録のフォルダー " << folder << " を読めません（" << UnreadableFolderText(e.Errno()) << "）\n";
    } catch (const ClassListError& e) {
        err << "pikuno: " << e.what() << "\n";
    }
    return std::nullopt;
}

void CannotWrite(const std::string& outPath, const std::exception& e, std::ostream& err)
{
    err << "pikuno: " << outPath << " に書き出せません（" << e.what();
    if (const auto* io = dynamic_cast<const IoError*>(&e))
        err << ": " << std::strerror(io->Errno());
    err << "）\n";
}

int ReportPdfCommand(
    const std::string& outPath, const std::string& folder, const Period& period, std::ostream& out, std::ostream& err)
{
    const std::optional<HandOnCommand> command = StartHandOn(folder, period, err);
    if (!command)
        return 2;
    try {
        command->handOn->WriteReportPdf(outPath, command->source, FiguresOfReport(command->source), {});
    } catch (const IoError& e) {
        CannotWrite(outPath, e, err);
        return 2;
    }
    out << outPath << ": " << ReportSummary(command->handOn->ReportPages(command->source), command->source) << "、"
        << folder << "\n";
    return 0;
}
