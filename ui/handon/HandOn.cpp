/*
 * Computes a report's figures from its source, words the summaries of a report and a workbook, and
 * loads the module that makes both. The loaded module is kept between calls, while figures and
 * summaries are built afresh from the source each time.
 */
#include "ui/handon/HandOn.h"

#include "engine/records/DeskWords.h"
#include "ui/platform/Logging.h"
#include "ui/platform/Modules.h"

namespace {

const ModuleKind kHandOnKind { kHandOnModule, PIKUNO_HAND_ON_IID, "印刷と書き出しの部品",
    "報告と書き出しの入口がありません", &lcHandOn };

} // namespace

ReportFigures FiguresOfReport(const ReportSource& source)
{
    ReportFigures figures;
    for (const ReportPupil& pupil : source.pupils)
        figures.rows.push_back(FiguresOf(pupil.runs, source.period));
    if (!source.ofClass)
        return figures;
    // Filled only once the rows are complete: its entries point into them, and a later push_back
    // could move the rows and leave those pointers dangling.
    std::vector<NamedFigures> named;
    for (std::size_t i = 0; i < figures.rows.size(); ++i)
        named.push_back({ &source.pupils[i].name, &figures.rows[i] });
    figures.cells = ClassFactCells(named);
    return figures;
}

namespace {

std::string PeriodPart(const ReportSource& source)
{
    return std::string("、") + kPeriodWord + " " + ReportDaysText(source);
}

} // namespace

std::string ReportSummary(int pages, const ReportSource& source)
{
    return std::to_string(pages) + " ページ、" + PupilsText(source) + PeriodPart(source);
}

std::string WorkbookSummary(const std::string& counts, const ReportSource& source)
{
    return counts + PeriodPart(source);
}

HandOn* HandOnModule(QString* whyNot)
{
    // Looked for once where it was found; again where it was not, or where the places changed (a test's).
    static HandOn* loaded = nullptr;
    static QStringList loadedFrom;
    const QStringList places = ModulePlaces(kHandOnKind);
    // When the kept module is returned, LoadModule does not run and `whyNot` stays as the caller
    // set it.
    if (loaded == nullptr || places != loadedFrom) {
        QObject* module = LoadModule(
            kHandOnKind, [](QObject* object) { return qobject_cast<HandOn*>(object) != nullptr; }, whyNot);
        // A failed load casts to null, so the next call searches again even if the places are the
        // same.
        loaded = qobject_cast<HandOn*>(module);
        loadedFrom = places;
    }
    return loaded;
}

namespace TestHooks {
void LookForHandOnIn(const QString& folder) { LookForModuleIn(kHandOnKind, folder); }
}
