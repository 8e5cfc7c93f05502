#include "ui/commands/WorkbookCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "ui/commands/PracticeCommand.h"
#include "ui/handon/HandOn.h"

#include <ostream>

int ExportWorkbookCommand(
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
            err << "pikuno: 練習の設定を読めないので、練習のことはブックに入れません（" << practice->error << "）\n";
        source
            = ReadReportSource(folder, Period {}, {}, practice && practice->error.empty() ? &practice->setup : nullptr);
    } catch (const IoError& e) {
        err << "pikuno: 記録のフォルダー " << folder << " を読めません（" << UnreadableFolderText(e.Errno()) << "）\n";
        return 2;
    }
    try {
        const auto counts = handOn->WriteWorkbook(outPath, *source, kanji, {});
        out << outPath << ": " << handOn->WorkbookCountsText(*counts) << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "pikuno: " << outPath << " に書き出せません（" << e.what() << "）\n";
        return 2;
    }
}
