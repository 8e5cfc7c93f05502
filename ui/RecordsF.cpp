/*
 * Reads the results folder in a background job, lists its runs and shows figures, fact grids and a
 * chart for the rows selected. ReadFolder empties the list and starts the job; its completion
 * replaces m_runs and calls FillList, which selects the readable rows and calls SelectionChanged.
 * From then on each change of selection recomputes the summary, both grids and the chart points
 * through SelectedRuns. Rows refer to m_runs by index, so the list and m_runs have to change
 * together. The practice button turns the same selection into a problem file and announces its
 * path.
 */
#include "ui/RecordsF.h"

#include "ui/RunChart.h"

#include "ui/BackgroundJob.h"
#include "ui/Contrast.h"
#include "ui/Dialogs.h"
#include "ui/FactGrid.h"
#include "ui/GuiPlatform.h"
#include "ui/Logging.h"
#include "ui/SaveDrill.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const NotationText kTitle { "これまでの きろく", "これまでの記録" };
// The order matters: column 0 is the date, columns 1 to 5 take the texts of FigureTexts in its
// order, and the last is kNoteColumn. A column added or moved here has to be matched there and in
// setColumnCount.
const NotationText kColumns[]
    = { { "ひづけ", "日時" }, { "もんだい", "問題" }, { "1かいで せいかい", "1回で正解" }, { "せいかいりつ", "正答率" },
          { "まんなかの じかん", "中央値（秒）" }, { "ぜんぶの じかん", "合計（秒）" }, { "めも", "備考" } };
// The last column holds why a file cannot be read, where its length pushes no figure aside.
constexpr int kNoteColumn = 6;
const NotationText kAddition { "たしざん", "足し算" };
const NotationText kSubtraction { "ひきざん", "引き算" };
const NotationText kPercentSeries { "1かいで せいかい（%）", "1回で正解（%）" };
const NotationText kMedianSeries { "まんなかの じかん（びょう）", "中央値（秒）" };

// Pads every part but the year to two digits: 5 March 2024, 7:08:09 gives "2024/03/05 07:08:09". A
// suffix above 1 is appended, as in " (2)", which tells apart runs with the same time.
QString DateText(const RunRecord& run)
{
    const LocalDateTime& w = run.when;
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
               .arg(w.year)
               .arg(w.month, 2, 10, QChar('0'))
               .arg(w.day, 2, 10, QChar('0'))
               .arg(w.hour, 2, 10, QChar('0'))
               .arg(w.minute, 2, 10, QChar('0'))
               .arg(w.second, 2, 10, QChar('0'))
        + (run.suffix > 1 ? QStringLiteral(" (%1)").arg(run.suffix) : QString());
}

// Read as local time, for the chart's horizontal axis. The suffix plays no part, so two runs of
// the same second share one x value.
QDateTime DateTimeOf(const RunRecord& run)
{
    const LocalDateTime& w = run.when;
    return QDateTime(QDate(w.year, w.month, w.day), QTime(w.hour, w.minute, w.second));
}

QStringList FigureTexts(const RunSummary& s)
{
    const std::string separator = System().DecimalSeparator();
    return { QString::number(s.answered), QString::number(s.firstTry), FromStd(PercentText(s)),
        FromStd(MedianText(s, separator)), FromStd(TotalText(s, separator)) };
}

} // namespace

TRecordsForm::TRecordsForm()
    : m_job(new BackgroundJob(this))
{
    MakeTeacherWindow(this, "RecordsForm", 1040, 760);

    RunList = new QTreeWidget(this);
    RunList->setObjectName("RunList");
    RunList->setFont(ProgramFont(14));
    RunList->setRootIsDecorated(false);
    RunList->setColumnCount(7);
    RunList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RunList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    RunList->header()->setSectionsClickable(false);
    connect(RunList, &QTreeWidget::itemSelectionChanged, this, &TRecordsForm::SelectionChanged);
    // SummaryLabel is created further down; the lambda looks it up only when the signal arrives,
    // so no job may start before then. After a failure the list stays empty, as ReadFolder left
    // it.
    connect(m_job, &BackgroundJob::failed, this,
        [this] { SummaryLabel->setText(QStringLiteral("結果ファイルを読み込めませんでした")); });

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
    SummaryLabel->setFont(ProgramFont(16));
    SummaryLabel->setWordWrap(true);

    QString whyNot;
    // Without a chart, a label with the reason takes its place in the layout and m_chart stays
    // null. ChartView is therefore set either way, while code that draws has to test m_chart
    // first.
    if (RunChart* chart = MakeRunChart(this, &whyNot)) {
        m_chart = chart;
        ChartView = chart;
    } else {
        auto* missing = new QLabel(whyNot, this);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        ChartView = missing;
    }
    ChartView->setObjectName("ChartView");
    ChartView->setMinimumSize(360, 290);

    AdditionGrid = new FactGrid('+', "AdditionGrid", this);
    SubtractionGrid = new FactGrid('-', "SubtractionGrid", this);
    LegendLabel = new QLabel(this);
    LegendLabel->setObjectName("LegendLabel");
    LegendLabel->setWordWrap(true);

    ShuffleBox = new QCheckBox(QStringLiteral("順番をまぜる(&M)"), this);
    ShuffleBox->setObjectName("ShuffleBox");
    ShuffleBox->setChecked(true);
    PractiseButton = new QPushButton(QStringLiteral("まちがいを練習(&P)..."), this);
    PractiseButton->setObjectName("PractiseButton");
    PractiseButton->setToolTip(
        QStringLiteral("選んだ記録でまちがえた問題と時間がかかった問題を、1問ずつ問題ファイルにします"));
    MakeButton = new QPushButton(QStringLiteral("問題ファイルを作る(&N)..."), this);
    MakeButton->setObjectName("MakeButton");
    ReloadButton = new QPushButton(QStringLiteral("読み直す(&R)"), this);
    ReloadButton->setObjectName("ReloadButton");
    CloseButton = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    // QDialog would otherwise let Enter press a default button that does not have the focus.
    // keyPressEvent hands Enter to the focused button instead.
    for (QPushButton* b : { PractiseButton, MakeButton, ReloadButton, CloseButton })
        b->setAutoDefault(false);
    connect(PractiseButton, &QPushButton::clicked, this, &TRecordsForm::PractiseButtonClick);
    connect(MakeButton, &QPushButton::clicked, this, &TRecordsForm::drillRequested);
    connect(ReloadButton, &QPushButton::clicked, this, &TRecordsForm::ReadFolder);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    auto* grids = new QHBoxLayout;
    grids->addWidget(AdditionGrid, 0, Qt::AlignTop);
    grids->addWidget(SubtractionGrid, 0, Qt::AlignTop);
    grids->addWidget(ChartView, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ShuffleBox);
    buttons->addWidget(PractiseButton);
    buttons->addWidget(MakeButton);
    buttons->addStretch(1);
    buttons->addWidget(ReloadButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RunList, 1);
    layout->addWidget(SummaryLabel);
    layout->addLayout(grids);
    layout->addWidget(LegendLabel);
    layout->addLayout(buttons);
    // Comes last because it writes to the list, both grids, the legend and the chart, which all
    // have to exist by now.
    ApplyNotation(false);
}

void TRecordsForm::ShowRecords(const QWidget* owner)
{
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
    ReadFolder();
}

void TRecordsForm::ReadFolder()
{
    RunList->clear();
    // Set after the clear: clearing a list with selected rows runs SelectionChanged, which writes
    // its own text into this label.
    SummaryLabel->setText(QStringLiteral("結果ファイルを読んでいます..."));
    // Shared by the two lambdas below, so it outlives this function: the work fills it and the
    // completion takes the runs out. The work touches no widget; it gets the folder as a copy and
    // m_cache by address, so the form has to outlive the work.
    auto result = std::make_shared<std::optional<std::vector<RunPtr>>>();
    const std::string folder = System().ResultsFolder();
    m_job->Start(
        QStringLiteral("結果ファイルを読んでいます..."),
        [result, folder, cache = &m_cache](
            const BackgroundJob::Progress& progress) { *result = ReadRecords(folder, progress, cache); },
        [this, result] {
            // ReadFolder emptied the list before the read, so no row still holds an index into the
            // old runs when they are replaced.
            m_runs = std::move(result->value());
            FillList();
        });
}

void TRecordsForm::FillList()
{
    // Clearing and selecting all would each run SelectionChanged, the first while rows and runs
    // are out of step. With the list's signals blocked, the direct call at the end does the work
    // once.
    const QSignalBlocker quiet(RunList);
    RunList->clear();
    // A file that cannot be counted is greyed, in a grey that still reads on the list's background.
    const QColor unreadable
        = KeepContrast(QColor(96, 96, 96), RunList->palette().color(QPalette::Base), kListTextContrast);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const RunRecord& run = *m_runs[i];
        auto* item = new QTreeWidgetItem;
        // SelectedRuns finds the run again by this index into m_runs, not by the row's text.
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setText(0, DateText(run));
        if (!run.error.empty()) {
            qCInfo(lcFiles).noquote() << "results file not counted:" << FromStd(run.name) << FromStd(run.error);
            item->setText(kNoteColumn,
                QStringLiteral("読めません：") + FromStd(run.error) + QStringLiteral("（") + FromStd(run.name)
                    + QStringLiteral("）"));
            item->setFlags(Qt::ItemIsEnabled); // nothing in it to select
            for (int c = 0; c <= kNoteColumn; ++c)
                item->setForeground(c, unreadable);
        } else {
            // Summarises this run alone, so the row shows its own figures whatever else is
            // selected.
            const QStringList figures = FigureTexts(Summarise({ &run }));
            for (int c = 0; c < figures.size(); ++c) {
                item->setText(c + 1, figures[c]);
                item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        items << item;
    }
    RunList->addTopLevelItems(items);
    RunList->selectAll();
    SelectionChanged();
}

// Walks the rows from top to bottom, so the result keeps the order of the list and not the order
// of clicking. The pointers refer to records held by m_runs: use them at once and do not keep them
// past the next read.
std::vector<const RunRecord*> TRecordsForm::SelectedRuns() const
{
    std::vector<const RunRecord*> runs;
    for (int i = 0; i < RunList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = RunList->topLevelItem(i);
        const RunRecord& run = *m_runs[item->data(0, Qt::UserRole).toULongLong()];
        if (item->isSelected() && run.error.empty()) // a file that does not parse has nothing to count
            runs.push_back(&run);
    }
    return runs;
}

void TRecordsForm::SelectionChanged()
{
    const std::vector<const RunRecord*> runs = SelectedRuns();
    const RunSummary s = Summarise(runs);
    const std::string separator = System().DecimalSeparator();
    // The last three texts go in through a single arg call, so a percent sign inside one of them
    // cannot be taken for a place marker.
    SummaryLabel->setText(
        QStringLiteral("選んだ記録 %1 回：問題 %2 問、1回で正解 %3 問（%4）、中央値 %5 秒、合計 %6 秒")
            .arg(runs.size())
            .arg(s.answered)
            .arg(s.firstTry)
            .arg(FromStd(PercentText(s)), FromStd(MedianText(s, separator)), FromStd(TotalText(s, separator))));
    // The cells are worked out against the median of the whole selection, so selecting other runs
    // can change them even for problems already counted. Both grids get the same cells; each was
    // built for its own sign.
    const auto cells = FactCells(runs, s.medianTenthsX2);
    AdditionGrid->SetCells(cells);
    SubtractionGrid->SetCells(cells);
    PractiseButton->setEnabled(s.answered > 0);

    QList<QPointF> percent;
    QList<QPointF> median;
    // The selection is newest first, so walking it backwards gives the points oldest first. A run
    // without answers has no percentage or median to plot and is left out.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const RunSummary own = Summarise({ *it });
        if (own.answered == 0)
            continue;
        const double x = static_cast<double>(DateTimeOf(**it).toMSecsSinceEpoch());
        percent << QPointF(x, own.Percent());
        // The field holds twice the median in tenths of a second, which keeps a half tenth whole.
        // Times of 1.7 and 1.8 s have a median of 17.5 tenths, stored as 35, and 35 / 20.0 gives
        // 1.75 s.
        median << QPointF(x, static_cast<double>(own.medianTenthsX2) / 20.0);
    }
    // Kept even when there is no chart, so PercentPoints and MedianPoints answer either way.
    m_percentPoints = percent;
    m_medianPoints = median;
    if (m_chart != nullptr)
        m_chart->SetRuns(percent, median);
}

QList<QPointF> TRecordsForm::PercentPoints() const { return m_percentPoints; }

QList<QPointF> TRecordsForm::MedianPoints() const { return m_medianPoints; }

bool TRecordsForm::Reading() const { return m_job->Running(); }

void TRecordsForm::PractiseButtonClick()
{
    Guarded(this, [this] {
        std::vector<Fact> facts = PractiseFacts(SelectedRuns());
        // The button is enabled as soon as anything was answered, so a selection with nothing
        // missed or slow does get here. The test has to come before the facts are moved into
        // SaveDrill.
        if (facts.empty()) {
            ShowWarningBox(this, QStringLiteral("選んだ記録には、まちがえた問題も時間がかかった問題もありません。"),
                QStringLiteral("警告"));
            return;
        }
        // No path means no file to announce, so the signal is left out.
        if (const auto path = SaveDrill(this, std::move(facts), "まちがい", ShuffleBox->isChecked()))
            emit problemFileMade(*path);
    });
}

void TRecordsForm::ApplyNotation(bool kanji)
{
    setWindowTitle(kTitle.In(kanji));
    RunList->setHeaderLabels(CaptionsIn(kColumns, kanji));
    AdditionGrid->SetTitle(kAddition.In(kanji));
    SubtractionGrid->SetTitle(kSubtraction.In(kanji));
    if (m_chart != nullptr)
        m_chart->SetSeriesNames(kPercentSeries.In(kanji), kMedianSeries.In(kanji));
    LegendLabel->setText(FactGridLegend(kanji));
}

void TRecordsForm::keyPressEvent(QKeyEvent* event)
{
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
