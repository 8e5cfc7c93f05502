#include "ui/commands/PracticeCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Platform.h"
#include "engine/formats/DrillFile.h"
#include "engine/quiz/QuizState.h"
#include "engine/records/Practice.h"
#include "engine/records/ReportSource.h"
#include "settings/Settings.h"
#include "ui/platform/UserFolders.h"

#include <algorithm>
#include <ostream>

namespace {

// The folder that holds the folder, for a pupil's folder the class folder.
std::string ParentFolder(const std::string& folder)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

int PracticeCommand(const std::string& outPath, const std::optional<std::string>& folder,
    const std::optional<std::string>& factsFile, std::optional<std::int32_t> count, std::ostream& out,
    std::ostream& err)
{
    // The layout and the settings first, whatever is named: they hold the class and the set.
    DefaultReportFolder();
    if (!folder && !user.classFolder.empty()) {
        err << "pikuno: クラスでは、練習する子どもの結果のフォルダーを指定してください（" << user.classFolder
            << "の中の名前のフォルダー）\n";
        return 2;
    }
    const std::string pupilFolder = folder.value_or(System().ResultsFolder());
    if (IsClassFolder(pupilFolder)) {
        err << "pikuno: " << pupilFolder
            << " はクラスのフォルダーです。その中の、子どもの名前のフォルダーを指定してください\n";
        return 2;
    }
    const std::string classFolder = IsClassFolder(ParentFolder(pupilFolder)) ? ParentFolder(pupilFolder) : "";
    PracticeRead read = LoadPracticeSetup(classFolder);
    // A set named stands in for the one in force, so only a class's file that cannot be read stops
    // the practice then: its count and fluency time are the class's.
    if (!read.error.empty() && (!factsFile || !classFolder.empty())) {
        err << "pikuno: 練習の設定を読めません（" << (classFolder.empty() ? "" : ClassPracticePath(classFolder) + "：")
            << read.error << "）\n";
        return 2;
    }
    PracticeSetup setup = std::move(read.setup);
    if (factsFile) {
        try {
            setup.facts = ReadFactSet(*factsFile);
            setup.from = NameOf(*factsFile);
        } catch (const FactSetError& e) {
            err << "pikuno: 練習する問題 " << *factsFile << " を読めません（" << e.what() << "）\n";
            return 2;
        }
    }
    if (count)
        setup.count = *count;
    Practice practice;
    try {
        practice = PracticeOfFolder(pupilFolder, setup, DayOf(System().Now()));
    } catch (const IoError& e) {
        err << "pikuno: 結果のフォルダー " << pupilFolder << " を読めません（" << e.what() << "）\n";
        return 2;
    }
    try {
        WriteProblemFile(outPath, PracticeFacts(practice), true);
    } catch (const IoError& e) {
        err << "pikuno: " << outPath << " に書けません（" << e.what() << "）\n";
        return 2;
    }
    const auto known = std::count_if(practice.progress.begin(), practice.progress.end(),
        [](const FactProgress& p) { return p.stage == FactStage::Known; });
    out << outPath << ": 練習 " << PracticeText(practice) << "、覚えた問題 " << known << " / "
        << practice.progress.size() << "（すらすらスコア " << FluencyScore(practice.progress) << "）\n";
    return 0;
}
