/*
 * Runs one drill from fact list to problem file, and writes only after the dialog and any replace
 * question are answered; cancelling or refusing returns nothing.
 */
#include "ui/SaveDrill.h"

#include "engine/Platform.h"
#include "ui/Dialogs.h"
#include "ui/GuiPlatform.h"

#include <QFileInfo>

#include <filesystem>

std::optional<QString> SaveDrill(QWidget* parent, std::vector<Fact> facts, const std::string& stem, bool shuffle)
{
    // The facts are this function's own copy, so the caller's list keeps its order.
    if (shuffle) {
        System().Seed(System().ClockSeed());
        ShuffleFacts(facts);
    }
    const std::string proposed = DatedFileName(System().ResultsFolder(), stem, System().Now());
    const QFileInfo info(FromStd(proposed));
    const auto chosen = RunSaveDialog(parent,
        { info.absolutePath(), info.fileName(),
            { QStringLiteral("csv ﾌｧｲﾙ(*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") } });
    if (!chosen)
        return std::nullopt;
    // The link itself is examined, not its target, so a dangling symbolic link counts as existing
    // and is asked about.
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(ToStd(*chosen)));
    if (exists
        && !AskYesNo(
            parent, QStringLiteral("%1 はもうあります。置き換えますか？").arg(*chosen), QStringLiteral("確認")))
        return std::nullopt;
    WriteProblemFile(ToStd(*chosen), facts, exists);
    return chosen;
}
