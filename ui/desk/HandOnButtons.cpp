/*
 * Builds the PDF, print and workbook buttons and carries out their presses. A press goes through
 * WithModule, which refuses with a warning when there is no module and otherwise asks the window
 * for its choice afresh, so the work sees the selection as it is at that moment. The report is
 * drawn on the calling thread under a progress dialog; the workbook is written by a background
 * job, which shares ownership of its input because it outlasts the press.
 */
#include "ui/desk/HandOnButtons.h"

#include "engine/base/Platform.h"
#include "engine/formats/DrillFile.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace {

const QString kReportTip
    = QStringLiteral("選んだ人（クラスなら選んだ期間、クラスがなければ選んだ記録）の報告を、1人1ページにします");

} // namespace

HandOnButtons::HandOnButtons(QWidget* window, Choice choice)
    : QObject(window)
    , m_window(window)
    , m_choice(std::move(choice))
    , m_exportJob(new BackgroundJob(window))
{
    // Null when the module cannot be used; m_whyNot then holds the words for the tooltips and the
    // warning, so this comes before the loop below.
    m_module = HandOnModule(&m_whyNot);
    PdfButton = new QPushButton(QStringLiteral("PDF に保存(&S)..."), window);
    PdfButton->setObjectName("PdfButton");
    PdfButton->setToolTip(kReportTip);
    PrintButton = new QPushButton(QStringLiteral("印刷(&T)..."), window);
    PrintButton->setObjectName("PrintButton");
    PrintButton->setToolTip(kReportTip);
    ExportButton = new QPushButton(QStringLiteral("表計算用に書き出す(&E)..."), window);
    ExportButton->setObjectName("ExportButton");
    ExportButton->setToolTip(QStringLiteral("選んだ記録を、表計算ソフトで開けるブック（.xlsx）に書き出します"));
    // Off until Enable finds a run among the chosen pupils.
    ExportButton->setEnabled(false);
    for (QPushButton* button : { PdfButton, PrintButton, ExportButton }) {
        // In a dialog, Enter would otherwise press whichever button Qt takes as the default.
        button->setAutoDefault(false);
        if (m_module == nullptr)
            button->setToolTip(m_whyNot);
    }
    connect(PdfButton, &QPushButton::clicked, this, &HandOnButtons::PdfButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &HandOnButtons::PrintButtonClick);
    connect(ExportButton, &QPushButton::clicked, this, &HandOnButtons::ExportButtonClick);
}

// The module plays no part here: without it the buttons can still be pressed, and the press says
// why nothing can be made.
void HandOnButtons::Enable(bool ready, bool chosen)
{
    PdfButton->setEnabled(ready && chosen);
    PrintButton->setEnabled(ready && chosen);
    // Asked anew on each call. With two pupils chosen who have no runs, the report is offered and
    // the workbook is not.
    const ReportSource source = m_choice.source();
    ExportButton->setEnabled(ready && std::any_of(source.pupils.begin(), source.pupils.end(), [](const ReportPupil& p) {
        return !p.runs.empty();
    }));
}

bool HandOnButtons::Exporting() const { return m_exportJob->Running(); }

// The source is a temporary that lives only until `work` returns, so work that goes on later has
// to keep its own copy.
void HandOnButtons::WithModule(const std::function<void(HandOn& module, const ReportSource& source)>& work)
{
    Guarded(m_window, [this, &work] {
        if (m_module == nullptr)
            ShowWarningBox(m_window, m_whyNot, QStringLiteral("警告"));
        else
            work(*m_module, m_choice.source());
    });
}

bool HandOnButtons::DrawWithProgress(const std::function<bool(const ReportProgress&)>& draw)
{
    // Drawn here, a page at a time: painting stays on this thread. The dialog, modal, keeps the
    // windows painting between pages once a moment has passed.
    std::unique_ptr<QProgressDialog> dialog(
        MakeProgressDialog(m_window, QStringLiteral("報告を作っています..."), QStringLiteral("中止")));
    dialog->setMinimumDuration(BackgroundJob::kMomentMs);
    // Starting at the minimum lets the dialog begin timing, so that a short report ends without it
    // ever appearing.
    dialog->setValue(0);
    // setValue comes first: on a modal dialog it handles waiting events, among them a press of the
    // cancel button, which wasCanceled then reports. Returning false asks the drawing to stop.
    return draw([&dialog](int done, int total) {
        dialog->setValue(ProgressSteps(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total)));
        return !dialog->wasCanceled();
    });
}

QString HandOnButtons::ProposedName(const char* extension) const
{
    std::string folder = m_choice.folder();
    // Without the slash the file name would run on from the folder's own name.
    if (!folder.ends_with('/'))
        folder += '/';
    return FromStd(DatedFileName(folder, "きろく", System().Now(), extension));
}

void HandOnButtons::PdfButtonClick()
{
    WithModule([this](HandOn& module, const ReportSource& source) {
        const auto chosen = ChooseSaveFile(
            m_window, ProposedName(".pdf"), { QStringLiteral("PDF ﾌｧｲﾙ(*.pdf)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
        if (!chosen)
            return;
        // Worked out only once a file is named, so leaving the dialog costs nothing.
        const ReportFigures figures = m_choice.figures(source);
        const bool written = DrawWithProgress([&](const ReportProgress& progress) {
            return module.WriteReportPdf(ToStd(chosen->path), source, figures, progress);
        });
        // A cancelled report ends without a message.
        if (written)
            ShowSaved(m_window, QStringLiteral("PDF に保存しました。"), chosen->path,
                FromStd(ReportSummary(module.ReportPages(source), source)));
    });
}

void HandOnButtons::PrintButtonClick()
{
    WithModule([this](HandOn& module, const ReportSource& source) {
        // The module is handed the drawing loop as a function, so it decides when drawing starts,
        // and printing gets the same progress and cancelling as the PDF.
        module.PrintReport(m_window, source, m_choice.figures(source), ProposedName(".pdf"),
            [this](const std::function<bool(const ReportProgress&)>& draw) { return DrawWithProgress(draw); });
    });
}

void HandOnButtons::ExportButtonClick()
{
    WithModule([this](HandOn& module, const ReportSource& chosenSource) {
        // Copied into shared ownership: the reference ends with WithModule, while the job still
        // reads the source on its own thread.
        auto source = std::make_shared<const ReportSource>(chosenSource);
        const auto chosen = ChooseSaveFile(m_window, ProposedName(".xlsx"),
            { QStringLiteral("Excel ブック(*.xlsx)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
        if (!chosen)
            return;
        auto figures = std::make_shared<const ReportFigures>(m_choice.figures(*source));
        // The way back from the job: the work fills it, and the closing step reads it to word the
        // message.
        auto counts = std::make_shared<std::optional<WorkbookCounts>>();
        m_exportJob->Start(
            QStringLiteral("表計算用に書き出しています..."),
            [module = &module, source, figures, counts, path = ToStd(chosen->path)](
                const BackgroundJob::Progress& progress) {
                *counts = module->WriteWorkbook(path, *source, *figures, progress);
            },
            [this, module = &module, source, counts, path = chosen->path] {
                // Still empty if the work gave no counts, and then nothing is announced.
                if (*counts)
                    ShowSaved(m_window, QStringLiteral("表計算用に書き出しました。"), path,
                        FromStd(WorkbookSummary(module->WorkbookCountsText(**counts), *source)));
            });
    });
}
