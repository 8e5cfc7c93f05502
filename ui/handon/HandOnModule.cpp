// What a teacher hands on, built as the Qt plugin pikuno-handon.so, which the program loads when it
// is first needed (see ui/handon/HandOn.h): the paper (ui/report) with Qt's print support, and the
// workbook with libxlsxwriter. It links neither the program's libraries nor its windows: it calls
// the program's own, which the executable exports to it.
#include "ui/handon/HandOn.h"

#include "ui/report/Pages.h"
#include "ui/report/PdfFile.h"
#include "ui/report/Printing.h"

#include <QObject>

class HandOnPlugin : public QObject, public HandOn {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PIKUNO_HAND_ON_IID)
    Q_INTERFACES(HandOn)

public:
    int ReportPages(const ReportSource& source) override { return ::ReportPages(source); }
    bool WriteReportPdf(const std::string& path, const ReportSource& source, const ReportFigures& figures,
        const ReportProgress& progress) override
    {
        return ::WriteReportPdf(path, source, figures, progress);
    }
    bool PrintReport(QWidget* parent, const ReportSource& source, const ReportFigures& figures, const QString& toFile,
        const DrawWithProgress& withProgress) override
    {
        return ::PrintReport(parent, source, figures, toFile, withProgress);
    }
    std::optional<WorkbookCounts> WriteWorkbook(const std::string& path, const ReportSource& source,
        const ReportFigures& figures, const RecordsProgress& progress) override
    {
        return ::WriteWorkbook(path, source, figures.rows, progress);
    }
    std::string WorkbookCountsText(const WorkbookCounts& counts) override { return ::WorkbookCountsText(counts); }
};

#include "HandOnModule.moc"
