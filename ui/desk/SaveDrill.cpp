/*
 * Takes a drill from a list of facts to a saved problem file. The facts are a copy, so shuffling
 * leaves the caller's order alone.
 */
#include "ui/desk/SaveDrill.h"

#include "engine/base/Platform.h"
#include "engine/formats/DrillFile.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

bool SaveDrill(QWidget* parent, std::vector<Fact> facts, const std::string& stem, bool shuffle,
    const std::function<void(const QString& path)>& made)
{
    if (shuffle) {
        System().Seed(System().ClockSeed());
        ShuffleFacts(facts);
    }
    const auto chosen = ChooseSaveFile(parent, FromStd(DatedFileName(System().ResultsFolder(), stem, System().Now())),
        { QStringLiteral("csv ﾌｧｲﾙ(*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
    if (!chosen)
        return false;
    // The file is written before `made` is told of it, so the path handed on already has its
    // problems in it.
    WriteProblemFile(ToStd(chosen->path), facts, chosen->replaces);
    made(chosen->path);
    ShowSaved(parent, QStringLiteral("問題ファイルを保存しました。次のスタートから、この問題が出ます。"), chosen->path,
        QStringLiteral("%1 問").arg(facts.size()));
    return true;
}
