#include "ui/commands/ReportCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/records/Period.h"
#include "engine/records/ReportSource.h"
#include "ui/commands/PracticeCommand.h"
#include "ui/handon/HandOn.h"

#include <cstring>
#include <ostream>

namespace {

std::string Reason(const IoError& e) { return std::string(e.what()) + " (" + std::strerror(e.Errno()) + ")"; }

} // namespace

int ReportPdfCommand(
    const std::string& outPath, const std::string& folder, bool kanji, std::ostream& out, std::ostream& err)
{
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        err << "pikuno: " << whyNot.toStdString() << "\n";
        return 2;
    }
    std::optional<ReportSource> source;
    try {
        // The practice's fluency where one is offered; one that cannot be read is said, and left out.
        const std::optional<PracticeRead> practice = PracticeOfRecordsFolder(folder);
        if (practice && !practice->error.empty())
            err << "pikuno: 練習の設定を読めないので、練習のことは報告に入れません（" << practice->error << "）\n";
        source
            = ReadReportSource(folder, Period {}, {}, practice && practice->error.empty() ? &practice->setup : nullptr);
    } catch (const IoError& e) {
        err << "pikuno: cannot read the records in " << folder << ": " << UnreadableFolderText(e.Errno()) << "\n";
        return 2;
    }
    try {
        handOn->WriteReportPdf(outPath, *source, FiguresOfReport(*source), kanji, {});
    } catch (const IoError& e) {
        err << "pikuno: cannot write " << outPath << ": " << Reason(e) << "\n";
        return 2;
    }
    out << outPath << ": " << handOn->ReportPages(*source) << " ページ（" << source->pupils.size() << " 人、" << folder
        << "）\n";
    return 0;
}
