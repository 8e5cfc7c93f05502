#include "ui/commands/WorkbookCommand.h"

#include "engine/base/FileIo.h"
#include "engine/quiz/QuizState.h"
#include "ui/handon/HandOn.h"
#include "ui/platform/UserFolders.h"

#include <ostream>

int ExportWorkbookCommand(
    const std::string& outPath, const std::optional<std::string>& folder, std::ostream& out, std::ostream& err)
{
    QString whyNot;
    HandOn* handOn = HandOnModule(&whyNot);
    if (handOn == nullptr) {
        err << "pikuno: " << whyNot.toStdString() << "\n";
        return 2;
    }
    // Read first whatever the folder: the settings file holds the notation the headers are in.
    const std::string defaultFolder = DefaultReportFolder();
    const std::string& records = folder ? *folder : defaultFolder;
    std::optional<ReportSource> source;
    try {
        source = ReadReportSource(records, {});
    } catch (const IoError& e) {
        err << "pikuno: 記録のフォルダー " << records << " を読めません（" << e.what() << "）\n";
        return 2;
    }
    try {
        const auto counts = handOn->WriteWorkbook(outPath, *source, user.kanji, {});
        out << outPath << ": " << handOn->WorkbookCountsText(*counts) << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "pikuno: " << outPath << " に書き出せません（" << e.what() << "）\n";
        return 2;
    }
}
