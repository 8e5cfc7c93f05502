#pragma once

#include "engine/records/ClassSheet.h"
#include "engine/records/ReportSource.h"
#include "engine/records/Workbook.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// What a teacher hands on: the report on paper or as a PDF, and the workbook for spreadsheets. Made
// by a module of the program's own (pikuno-handon.so), loaded when first needed, so that start-up
// does not map print support, libxlsxwriter and the libcrypto it brings for a pupil who never
// prints or exports. The module calls back into the program for everything else (the records'
// figures and texts, the grids' painting, the files), so that each of those exists once.

// The figures a report shows, computed once by whoever holds the records: a row for each of the
// source's pupils (over the source's period) and, for a class, the cells of its grid.
struct ReportFigures {
    std::vector<PupilFigures> rows;
    std::map<Fact, ClassFactCell> cells;
};
// The figures of a source read from a folder: each pupil's once, for their row and their page.
ReportFigures FiguresOfReport(const ReportSource& source);

// Told after each page with the pages drawn and their number; false cancels.
using ReportProgress = std::function<bool(int done, int total)>;
// Runs a report's drawing with whatever shows its progress (the records window's progress dialog);
// what the drawing returns.
using DrawWithProgress = std::function<bool(const std::function<bool(const ReportProgress&)>& draw)>;

class HandOn {
public:
    virtual ~HandOn() = default;
    // The pages the report takes: those of the class (one, more for a class too long for a page), then
    // one a pupil.
    virtual int ReportPages(const ReportSource& source) = 0;
    // Writes the report as a PDF at `path`, A4 portrait, replacing a file there whole and atomically
    // (ReplaceFile): a write that fails or is cancelled leaves the file that was there, and no other.
    // False when cancelled. Raises IoError.
    virtual bool WriteReportPdf(const std::string& path, const ReportSource& source, const ReportFigures& figures,
        bool kanji, const ReportProgress& progress)
        = 0;
    // Asks the print dialog above `parent` (A4 where the system gives the printer no page size, 15 mm
    // margins) and prints the report there; false when the dialog or the drawing is cancelled.
    virtual bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, bool kanji,
        const DrawWithProgress& withProgress)
        = 0;
    // WriteWorkbook and WorkbookCountsText (engine/records/Workbook.h).
    virtual std::optional<WorkbookCounts> WriteWorkbook(
        const std::string& path, const ReportSource& source, bool kanji, const RecordsProgress& progress)
        = 0;
    virtual std::string WorkbookCountsText(const WorkbookCounts& counts) = 0;
};
// The interface id carries a version: a module built for another version is turned away unloaded.
#define PIKUNO_HAND_ON_IID "io.github.suyucho.pikuno.HandOn/2"
Q_DECLARE_INTERFACE(HandOn, PIKUNO_HAND_ON_IID)

inline constexpr const char* kHandOnModule = "pikuno-handon.so";

// The module, loaded at the first call and kept; nothing when no place holds one that can be used,
// and then `whyNot` says why in words for the teacher (that it is missing, or which module could not
// be used and the reason). The reasons also go to the log (pikuno.handon).
HandOn* HandOnModule(QString* whyNot = nullptr);

namespace TestHooks {
// Looks for the module in this folder first (for tests, whose executables live elsewhere).
void LookForHandOnIn(const QString& folder);
}
