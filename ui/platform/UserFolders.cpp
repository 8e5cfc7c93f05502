/*
 * Puts the folders of the program's layout in force and words the trouble met in making them. Both
 * ways in first choose the folders from the executable's path and the standard configuration and
 * documents locations, and hand them to the engine. The set-up then prepares them and returns the
 * problems as text, while a command goes on to load the settings.
 */
#include "ui/platform/UserFolders.h"

#include "engine/base/FileIo.h"
#include "engine/quiz/QuizState.h"
#include "settings/Settings.h"
#include "ui/platform/GuiPlatform.h"

#include <QStandardPaths>

namespace {

Folders UseLayoutFolders()
{
    const Folders folders = ChooseFolders(ExecutablePath(),
        ToStd(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
        ToStd(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    RealSystem().UseFolders(folders);
    return folders;
}

} // namespace

QString SetUpFolders() { return FolderProblemsText(PrepareUserFolders(UseLayoutFolders())); }

CommandSettings ReadCommandSettings()
{
    UseLayoutFolders();
    LoadSettings();
    // Read only after the settings are loaded: an empty class folder stays empty in the second
    // field and gives way to the results folder in the first.
    return { user.classFolder.empty() ? System().ResultsFolder() : user.classFolder, user.classFolder };
}

QString FolderProblemsText(const std::vector<FolderProblem>& problems)
{
    QStringList lines;
    for (const FolderProblem& p : problems) {
        const QString path = FromStd(p.path);
        const QString reason = FromStd(IoErrorText(p.error));
        switch (p.what) {
        case FolderProblem::What::SettingsFolder:
            // Both values go into one arg() call, so a path that itself holds "%2" is not taken
            // for a place to fill.
            lines << QStringLiteral("設定ファイルのフォルダー %1 を作れません（%2）。オプションは保存できません。")
                         .arg(path, reason);
            break;
        case FolderProblem::What::ResultsFolder:
            lines << QStringLiteral("結果ファイルのフォルダー %1 を作れません（%2）。結果ファイルは書き出せず、"
                                    "問題ファイルは付属のものを使います。")
                         .arg(path, reason);
            break;
        case FolderProblem::What::ProblemFileCopy:
            lines << QStringLiteral("問題ファイル %1 をコピーできません（%2）。").arg(path, reason);
            break;
        }
    }
    return lines.join('\n');
}
