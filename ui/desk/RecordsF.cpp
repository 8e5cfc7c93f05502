/*
 * Runs the records window in two modes, fixed by ReadFolder from whether a class folder is set:
 * one history from the results folder, or a class with its pupils. Reading goes through one
 * background job; its results come back as RunsChanged or PupilsChanged, which fill the grids, the
 * summary and the fluency tab. ChosenReport turns the selection into the source that the tab, the
 * buttons and the reports share. The class view is made only when first needed, so code that uses
 * it depends on the mode being set first.
 */
#include "ui/desk/RecordsF.h"

#include "engine/quiz/QuizState.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "settings/PracticeSettings.h"
#include "ui/desk/FluencyView.h"
#include "ui/desk/HandOnButtons.h"
#include "ui/desk/RunHistory.h"
#include "ui/desk/SaveDrill.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kPractiseRuns
    = QStringLiteral("選んだ記録でまちがえた問題と時間がかかった問題を、1問ずつ問題ファイルにします");
const QString kPractiseClass
    = QStringLiteral("選んだ人の多くがまちがえたか時間がかかった問題を、多い順に %1 問まで問題ファイルにします")
          .arg(kClassDrillFacts);

} // namespace

TRecordsForm::TRecordsForm()
    : m_job(new BackgroundJob(this))
{
    QWidget* contents = MakeTeacherWindow(this, "RecordsForm", 1040, 760);
    setWindowTitle(QStringLiteral("これまでの") + QString::fromUtf8(kRecordsWord));

    m_history = new RunHistory(this);
    RunList = m_history->RunList;
    ChartView = m_history->ChartView;
    connect(m_history, &RunHistory::selectionChanged, this, &TRecordsForm::RunsChanged);
    // Replaces the reading message, which would otherwise stay after a failed read.
    connect(m_job, &BackgroundJob::failed, this,
        [this] { SummaryLabel->setText(QStringLiteral("結果ファイルを読み込めませんでした")); });

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
    SummaryLabel->setFont(ProgramFont(16));
    SummaryLabel->setWordWrap(true);

    // Both grids are later given the same cells; the sign tells each which facts are its own.
    AdditionGrid = new FactGrid('+', "AdditionGrid", this);
    AdditionGrid->SetTitle(QString::fromUtf8(kAdditionWord));
    SubtractionGrid = new FactGrid('-', "SubtractionGrid", this);
    SubtractionGrid->SetTitle(QString::fromUtf8(kSubtractionWord));
    LegendLabel = new QLabel(this);
    LegendLabel->setObjectName("LegendLabel");
    LegendLabel->setWordWrap(true);

    ShuffleBox = new QCheckBox(QString::fromUtf8(kShuffleWord) + QStringLiteral("(&M)"), this);
    ShuffleBox->setObjectName("ShuffleBox");
    ShuffleBox->setChecked(true);
    PractiseButton = new QPushButton(QStringLiteral("まちがいを練習(&P)..."), this);
    PractiseButton->setObjectName("PractiseButton");
    PractiseButton->setToolTip(kPractiseRuns);
    MakeButton = new QPushButton(QString::fromUtf8(kProblemFileWord) + QStringLiteral("を作る(&N)..."), this);
    MakeButton->setObjectName("MakeButton");
    // The three functions run when a button is pressed or enabled, not here, so they follow the
    // mode and selection of that moment. The files are proposed in the class folder or the results
    // folder accordingly.
    m_handOn = new HandOnButtons(this,
        { [this] { return ChosenReport(); }, [this](const ReportSource& source) { return ChosenFigures(source); },
            [this] { return m_classMode ? user.classFolder : System().ResultsFolder(); } });
    // The buttons belong to m_handOn's work but sit in this window's row, so they are fetched
    // before the layout is built.
    PdfButton = m_handOn->PdfButton;
    PrintButton = m_handOn->PrintButton;
    ExportButton = m_handOn->ExportButton;
    ReloadButton = new QPushButton(QStringLiteral("読み直す(&R)"), this);
    ReloadButton->setObjectName("ReloadButton");
    CloseButton = new QPushButton(QString::fromUtf8(kCloseWord) + QStringLiteral("(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    for (QPushButton* b : { PractiseButton, MakeButton, ReloadButton, CloseButton })
        b->setAutoDefault(false);
    connect(PractiseButton, &QPushButton::clicked, this, &TRecordsForm::PractiseButtonClick);
    connect(MakeButton, &QPushButton::clicked, this, &TRecordsForm::drillRequested);
    connect(ReloadButton, &QPushButton::clicked, this, &TRecordsForm::ReadFolder);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    ViewTabs = new QTabWidget(this);
    ViewTabs->setObjectName("ViewTabs");
    ViewTabs->setDocumentMode(true);
    auto* runsPage = new QWidget(ViewTabs);
    runsPage->setObjectName("RunsPage");
    Fluency = new FluencyView(ViewTabs);
    ViewTabs->addTab(runsPage, QString::fromUtf8(kRecordsWord) + QStringLiteral("の問題(&G)"));
    ViewTabs->addTab(Fluency, QString::fromUtf8(kKnownFactsTitle) + QStringLiteral("(&F)"));
    // The tab is addressed by its position, so FluencyTab has to agree with the order of the two
    // addTab calls above.
    ViewTabs->setTabVisible(FluencyTab, false); // until a practice is offered
    auto* grids = new QHBoxLayout;
    grids->addWidget(AdditionGrid, 0, Qt::AlignTop);
    grids->addWidget(SubtractionGrid, 0, Qt::AlignTop);
    // The chart takes the width the grids leave.
    grids->addWidget(ChartView, 1);
    auto* runsLayout = new QVBoxLayout(runsPage);
    runsLayout->setContentsMargins(0, 0, 0, 0);
    runsLayout->addLayout(grids);
    runsLayout->addWidget(LegendLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ShuffleBox);
    buttons->addWidget(PractiseButton);
    buttons->addWidget(MakeButton);
    buttons->addWidget(PdfButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExportButton);
    buttons->addStretch(1);
    buttons->addWidget(ReloadButton);
    buttons->addWidget(CloseButton);
    // Kept as a member because MakeClassView later inserts its parts above the run list.
    m_layout = new QVBoxLayout(contents);
    m_layout->addWidget(RunList, 1);
    m_layout->addWidget(SummaryLabel);
    m_layout->addWidget(ViewTabs);
    m_layout->addLayout(buttons);
    LegendLabel->setText(FactGridLegend());
}

void TRecordsForm::ShowAbove(const QWidget* owner)
{
    // The window appears before reading starts, and the records are read again each time it is
    // opened.
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
    ReadFolder();
}

// Made when a class is first shown: without one, the window holds what it always held.
void TRecordsForm::MakeClassView()
{
    // The class view reads through the same job and cache as the run history, so one question to
    // the job tells whether either is being read.
    m_class = new ClassView(this, *m_job, m_cache);
    PeriodLabel = m_class->PeriodLabel;
    PeriodBox = m_class->PeriodBox;
    FromDate = m_class->FromDate;
    ToDate = m_class->ToDate;
    PupilList = m_class->PupilList;
    connect(m_class, &ClassView::pupilsChanged, this, &TRecordsForm::PupilsChanged);
    connect(m_class, &ClassView::mergeRequested, this, &TRecordsForm::classListMergeRequested);
    connect(m_class, &ClassView::busy, this, [this](const QString& what) {
        SummaryLabel->setText(what);
        EnableReport(); // nothing to report until the read is done
    });
    // Made last, they come last in the keyboard's circle, which puts them before the run list, as on
    // the screen.
    m_layout->insertWidget(0, m_class->PeriodBar);
    // The period bar is at 0 and the pupils at 1, which pushes the run list and everything after
    // it down.
    m_layout->insertWidget(1, PupilList, 1);
}

void TRecordsForm::ReadFolder()
{
    // The mode is taken from the settings only here; until the next read the window stays in it,
    // even if the class folder is changed meanwhile.
    m_classMode = !user.classFolder.empty();
    const bool first = m_classMode && m_class == nullptr;
    if (first)
        MakeClassView();
    if (m_class != nullptr)
        m_class->SetShown(m_classMode);
    // Only the first time, so that a later reload does not take the focus from where the teacher
    // is working.
    if (first)
        PupilList->setFocus();
    if (m_classMode) {
        // The runs on show belong to the previous read; PupilsChanged fills the history again once
        // a single pupil is chosen.
        m_history->Clear();
        m_class->Read();
        return;
    }
    // Drops what was read of a class, as the window now shows the one history.
    if (m_class != nullptr)
        m_class->Forget();
    // PupilsChanged may have hidden the history and left the class's legend and tooltip behind, so
    // all three are set back.
    ShowOneHistory(true);
    LegendLabel->setText(FactGridLegend());
    PractiseButton->setToolTip(kPractiseRuns);
    // The settings file and the set it names are this machine's own: read here, as the options are.
    m_practice.reset();
    // The test in ChosenReport does not look at the setup, so a sheet made with the earlier setup
    // must be dropped here.
    m_ownFluency.reset();
    // If loading fails, m_practice stays empty: the fluency tab is not offered, and the records
    // are still read.
    Guarded(this, [this] {
        if (const PracticeRead read = LoadPracticeSetup(""); read.InForce())
            m_practice = read.setup;
    });
    SummaryLabel->setText(QString::fromUtf8(kReadingResults));
    m_history->ReadResultsFolder(*m_job, m_cache);
    EnableReport(); // nothing to report until the read is done
}

std::vector<const RunRecord*> TRecordsForm::SelectedRuns() const { return m_history->SelectedRuns(); }

std::vector<std::size_t> TRecordsForm::SelectedPupils() const
{
    // Empty without a class, so callers need not ask whether the class view exists.
    return m_classMode ? m_class->SelectedPupils() : std::vector<std::size_t> {};
}

// True for no pupil as well as for several: choosing 0 or 2 gives the class grid, choosing 1 gives
// that pupil's own history.
bool TRecordsForm::ClassGridShown() const { return m_classMode && SelectedPupils().size() != 1; }

void TRecordsForm::ShowOneHistory(bool shown) { m_history->SetShown(shown); }

// The runs of the one history, or their selection, changed.
void TRecordsForm::RunsChanged()
{
    SummaryLabel->setText(m_history->SummaryText());
    AdditionGrid->SetCells(m_history->Cells());
    SubtractionGrid->SetCells(m_history->Cells());
    // Any answer is enough to enable it; whether there was a mistake or a slow answer is found out
    // on the press.
    PractiseButton->setEnabled(m_history->Summary().answered > 0);
    EnableReport();
    // Without a class the selected runs set the day the fluency is judged on. In a class it
    // depends on the pupils chosen, and PupilsChanged shows it.
    if (!m_classMode)
        ShowFluency();
}

// Switches between one pupil's history and the figures of the group. The order inside both
// branches matters, because RunsChanged writes to the same grids, summary and button.
void TRecordsForm::PupilsChanged()
{
    const std::vector<std::size_t> chosen = SelectedPupils();
    const QString listNote = m_class->ListNote();
    if (chosen.size() == 1) {
        ShowOneHistory(true);
        LegendLabel->setText(FactGridLegend());
        PractiseButton->setToolTip(kPractiseRuns);
        m_history->Show(m_class->RunsOf(chosen[0]), m_class->FiguredPeriod(), false);
        // RunsChanged replaces the whole summary, so the note is put in front after the history is
        // shown; set earlier, it would be lost.
        if (!listNote.isEmpty())
            SummaryLabel->setText(listNote + SummaryLabel->text());
        ShowFluency();
        return;
    }
    ShowOneHistory(false);
    // Emptied before the class's cells, button state and summary are set, so that nothing
    // RunsChanged writes for an empty history is left standing over them.
    m_history->Clear();
    const std::map<Fact, ClassFactCell>& cells = m_class->Cells();
    AdditionGrid->SetClassCells(cells);
    SubtractionGrid->SetClassCells(cells);
    LegendLabel->setText(ClassGridLegend());
    PractiseButton->setToolTip(kPractiseClass);
    // One fact with a count above zero is enough to have something to practise.
    PractiseButton->setEnabled(
        std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.second.Count() > 0; }));
    EnableReport();
    SummaryLabel->setText(listNote + m_class->SummaryText());
    ShowFluency();
}

void TRecordsForm::ShowFluency()
{
    const ReportSource chosen = ChosenReport();
    // A plain pointer into `chosen`, which keeps the sheet alive to the end of this method.
    const FluencySheet* sheet = chosen.fluency.get();
    // No sheet means that no practice is offered, and the tab disappears with it.
    ViewTabs->setTabVisible(FluencyTab, sheet != nullptr);
    if (sheet == nullptr)
        return;
    if (m_classMode) {
        // These are indices into the whole class, whereas sheet->pupils covers just the chosen
        // ones. For a single pupil, say index 4, the figures are therefore at the front of the
        // sheet, while the runs are fetched with 4; ShowClass gets the class's full sheet, which
        // the indices fit.
        const std::vector<std::size_t> pupils = SelectedPupils();
        if (pupils.size() == 1)
            Fluency->ShowPupil(sheet->pupils.front(), m_class->AllRunsOf(pupils.front()), sheet->setup, sheet->asOf);
        else
            Fluency->ShowClass(*m_class->Fluency(), pupils);
    } else {
        // All the runs are passed, not only the selected ones, because the weekly scores cover the
        // whole history.
        Fluency->ShowPupil(sheet->pupils.front(), m_history->Runs(), sheet->setup, sheet->asOf);
    }
}

// Called on each change of the selection, both for the fluency tab and to enable the buttons,
// which is why the fluency sheet is kept between calls.
ReportSource TRecordsForm::ChosenReport() const
{
    if (m_classMode)
        return m_class->ChosenReport();
    ReportSource source;
    source.title = FolderName(System().ResultsFolder());
    // The results folder counts as a single pupil who bears the folder's name.
    ReportPupil pupil { source.title, m_history->ChosenRuns() };
    // The runs come newest first, so the last one opens the period and the first one closes it:
    // runs on the 12th, 9th and 5th give the 5th to the 12th. With no run chosen the period keeps
    // its initial value.
    if (!pupil.runs.empty())
        source.period = { DayOf(pupil.runs.back()->when), DayOf(pupil.runs.front()->when) };
    source.pupils.push_back(std::move(pupil));
    // Over every run of the folder, as of the last day chosen.
    if (m_practice) {
        const std::vector<RunPtr>& runs = m_history->Runs();
        const Day asOf = FluencyDay(source.period, DayOf(System().Now()));
        // Serves only as a mark to compare with; it is null when the folder has no runs.
        const RunRecord* newest = runs.empty() ? nullptr : runs.front().get();
        // The sheet is made again when the day, the newest run or the number of runs differs.
        // Choosing other runs that end on the same day reuses it, since it covers every run either
        // way.
        if (m_ownFluency == nullptr || m_ownFluency->asOf != asOf || m_ownFluencyNewest != newest
            || m_ownFluencyRuns != runs.size()) {
            // The braces make a list of one pupil's runs, which is why ShowFluency finds the
            // result at the front.
            m_ownFluency = std::make_shared<const FluencySheet>(FluencySheetOf({ runs }, *m_practice, asOf));
            m_ownFluencyNewest = newest;
            m_ownFluencyRuns = runs.size();
        }
        // Shared, so a source already handed to an export keeps its sheet when a reload drops the
        // window's own.
        source.fluency = m_ownFluency;
    }
    return source;
}

ReportFigures TRecordsForm::ChosenFigures(const ReportSource& source) const
{
    // The class view already holds its figures. Without a class they are worked out here, for the
    // one pupil ChosenReport always adds, so front() has something to return.
    if (m_classMode)
        return m_class->ChosenFigures();
    return { { FiguresOf(source.pupils.front().runs, source.period) }, {} };
}

// Something to report: a pupil chosen in the class, or a run chosen without one.
void TRecordsForm::EnableReport()
{
    // A class needs its figures as well as its records: the read may be over while they are not
    // yet worked out.
    const bool ready = !m_job->Running() && (!m_classMode || m_class->Figured());
    const bool chosen = m_classMode ? !SelectedPupils().empty() : !RunList->selectedItems().isEmpty();
    m_handOn->Enable(ready, chosen);
}

void TRecordsForm::PractiseButtonClick()
{
    Guarded(this, [this] {
        // With one pupil chosen in a class this is false, and the facts come from that pupil's
        // selected runs.
        const bool ofClass = ClassGridShown();
        std::vector<Fact> facts = ofClass ? ClassPractiseFacts(m_class->Cells()) : PractiseFacts(SelectedRuns());
        // Reached when everything was answered correctly and quickly, since the button is enabled
        // by answers and not by mistakes.
        if (facts.empty()) {
            ShowWarningBox(this,
                ofClass ? QStringLiteral("選んだ人には、まちがえた問題も時間がかかった問題もありません。")
                        : QStringLiteral("選んだ記録には、まちがえた問題も時間がかかった問題もありません。"),
                QStringLiteral("警告"));
            return;
        }
        // The path comes back through the function passed along, and the signal hands it on to
        // whoever listens to this window.
        SaveDrill(this, std::move(facts), "まちがい", ShuffleBox->isChecked(),
            [this](const QString& path) { emit problemFileMade(path); });
    });
}

void TRecordsForm::keyPressEvent(QKeyEvent* event)
{
    // The focused button gets the key first; the dialog's own handling sees only what it did not
    // use.
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}

namespace TestHooks {
// Covers reads of the folder and of the class alike, as they share the job; an export runs on its
// own job and is asked for separately.
bool Reading(const TRecordsForm& window) { return window.m_job->Running(); }
bool Exporting(const TRecordsForm& window) { return window.m_handOn->Exporting(); }
// The mode of the last read, which can differ from the present setting.
bool ClassShown(const TRecordsForm& window) { return window.m_classMode; }
QList<QPointF> PercentPoints(const TRecordsForm& window) { return window.m_history->PercentPoints(); }
QList<QPointF> MedianPoints(const TRecordsForm& window) { return window.m_history->MedianPoints(); }
DaySpan ChartDays(const TRecordsForm& window) { return window.m_history->ChartDays(); }
}
