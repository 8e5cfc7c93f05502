/*
 * Works out a pupil's next practice and writes it as a problem file, and finds the practice setup
 * that goes with a records folder. PracticeCommand settles the folder, then the setup, then the
 * practice, and writes last, so a failure before the write leaves the output file untouched. Both
 * functions know a class folder by its class list, looked for in the folder or in its parent.
 */
#include "ui/commands/PracticeCommand.h"

#include "engine/base/FileIo.h"
#include "engine/base/Folders.h"
#include "engine/base/Platform.h"
#include "engine/formats/ClassList.h"
#include "engine/formats/DrillFile.h"
#include "engine/records/Practice.h"
#include "engine/records/ReportSource.h"
#include "settings/PracticeSettings.h"
#include "settings/Settings.h"

#include <algorithm>
#include <ostream>

int PracticeCommand(const std::string& outPath, const std::optional<std::string>& folder,
    const std::optional<std::string>& factsFile, std::optional<std::int32_t> count, const std::string& settingsClass,
    std::ostream& out, std::ostream& err)
{
    // The class of the settings serves only for this refusal; the class whose setup is used is
    // found below from the pupil's folder itself.
    if (!folder && !settingsClass.empty()) {
        err << "pikuno: クラスでは、練習する子どもの結果のフォルダーを指定してください（" << settingsClass
            << "の中の名前のフォルダー）\n";
        return 2;
    }
    const std::string pupilFolder = folder.value_or(System().ResultsFolder());
    // A practice is made from one pupil's results, so the class folder itself is refused.
    if (ReadClassList(pupilFolder).present) {
        err << "pikuno: " << pupilFolder
            << " はクラスのフォルダーです。その中の、子どもの名前のフォルダーを指定してください\n";
        return 2;
    }
    const std::string parent = ParentFolder(pupilFolder);
    // With a class list in the parent, the setup is the class's; without one the name stays empty
    // and the settings file's is loaded.
    const std::string classFolder = ReadClassList(parent).present ? parent : "";
    PracticeRead read = LoadPracticeSetup(classFolder);
    // A set named stands in for the one in force, so only a class's file that cannot be read stops
    // the practice then: its count and fluency time are the class's.
    if (!read.error.empty() && (!factsFile || !classFolder.empty())) {
        err << "pikuno: 練習の設定を読めません（" << (classFolder.empty() ? "" : ClassPracticePath(classFolder) + "：")
            << read.error << "）\n";
        return 2;
    }
    PracticeSetup setup = std::move(read.setup);
    // The set replaces the facts and their name together, so that the summary does not name the
    // old set; the count and the fluency time stay as loaded.
    if (factsFile) {
        try {
            setup.facts = ReadFactSet(*factsFile);
            setup.from = FolderName(*factsFile);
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
    // Facts at the Known stage against all facts of the progress: 12 known of 81 is written as "12
    // / 81".
    const auto known = std::count_if(practice.progress.begin(), practice.progress.end(),
        [](const FactProgress& p) { return p.stage == FactStage::Known; });
    out << outPath << ": 練習 " << PracticeText(practice) << "、覚えた問題 " << known << " / "
        << practice.progress.size() << "（すらすらスコア " << FluencyScore(practice.progress) << "）\n";
    return 0;
}

std::optional<PracticeRead> PracticeOfRecordsFolder(const std::string& folder)
{
    // The folder itself is tried before its parent, so a class folder that lies inside another one
    // counts as its own class.
    std::string classFolder;
    if (ReadClassList(folder).present)
        classFolder = folder;
    else if (const std::string parent = ParentFolder(folder); ReadClassList(parent).present)
        classFolder = parent;
    PracticeRead read = LoadPracticeSetup(classFolder);
    // Having a value does not mean the setup was read: the caller still has to look at `error`, as
    // StartHandOn does.
    if (!read.InForce())
        return std::nullopt;
    return read;
}
