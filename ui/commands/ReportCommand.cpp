#include "ui/commands/ReportCommand.h"

#include "engine/base/FileIo.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/Period.h"
#include "engine/records/ReportSource.h"
#include "ui/handon/HandOn.h"
#include "ui/platform/UserFolders.h"

#include <cstring>
#include <ostream>

namespace {

std::string Reason(const IoError& e) { return std::string(e.what()) + " (" + std::strerror(e.Errno()) + ")"; }

} // namespace

int ReportPdfCommand(
    const std::string& outPath, const std::optional<std::string>& folder, std::ostream& out, std::ostream& err)
{
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        err << "pikuno: " << whyNot.toStdString() << "\n";
        return 2;
    }
    // Read for the notation in use as well, when a folder is named.
    const std::string defaultFolder = DefaultReportFolder();
    const std::string from = folder.value_or(defaultFolder);
    std::optional<ReportSource> source;
    try {
        source = ReadReportSource(from, Period {});
    } catch (const IoError& e) {
        err << "pikuno: cannot read the records in " << from << ": " << Reason(e) << "\n";
        return 2;
    }
    try {
        handOn->WriteReportPdf(outPath, *source, FiguresOfReport(*source), user.kanji, {});
    } catch (const IoError& e) {
        err << "pikuno: cannot write " << outPath << ": " << Reason(e) << "\n";
        return 2;
    }
    out << outPath << ": " << handOn->ReportPages(*source) << " ページ（" << source->pupils.size() << " 人、" << from
        << "）\n";
    return 0;
}
