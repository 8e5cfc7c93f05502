#include "ui/desk/SaveDrill.h"

#include "engine/base/Platform.h"
#include "engine/formats/DrillFile.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

std::optional<QString> SaveDrill(QWidget* parent, std::vector<Fact> facts, const std::string& stem, bool shuffle)
{
    if (shuffle) {
        System().Seed(System().ClockSeed());
        ShuffleFacts(facts);
    }
    const auto chosen = ChooseSaveFile(parent, FromStd(DatedFileName(System().ResultsFolder(), stem, System().Now())),
        { QStringLiteral("csv ﾌｧｲﾙ(*.csv)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
    if (!chosen)
        return std::nullopt;
    WriteProblemFile(ToStd(chosen->path), facts, chosen->replaces);
    return chosen->path;
}
