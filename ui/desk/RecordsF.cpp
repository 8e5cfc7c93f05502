#include "ui/desk/RecordsF.h"

#include "ui/figures/RunChart.h"

#include "engine/base/FileIo.h"
#include "engine/quiz/QuizState.h"
#include "ui/desk/SaveDrill.h"
#include "ui/figures/FactGrid.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/Contrast.h"
#include "ui/platform/Dialogs.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include "engine/formats/DrillFile.h"
#include "engine/records/ClassSheet.h"
#include "engine/records/Figures.h"
#include "engine/records/Period.h"
#include "engine/records/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace {

const NotationText kTitle { "これまでの きろく", "これまでの記録" };
// The last column holds why a file cannot be read, where its length pushes no figure aside.
constexpr int kNoteColumn = static_cast<int>(std::size(kRunColumns)) - 1;
const NotationText kPeriods[]
    = { { "こんしゅう", "今週" }, { "こんげつ", "今月" }, { "ぜんぶ", "全部" }, { "ひにちを えらぶ", "日付で選ぶ" } };
const NotationText kPeriodLabel { "きかん(&D):", "期間(&D):" };
const QString kReportTip
    = QStringLiteral("選んだ人（クラスなら選んだ期間、クラスがなければ選んだ記録）の報告を、1人1ページにします");
const QString kPractiseRuns
    = QStringLiteral("選んだ記録でまちがえた問題と時間がかかった問題を、1問ずつ問題ファイルにします");
const QString kPractiseClass
    = QStringLiteral("選んだ人の多くがまちがえたか時間がかかった問題を、多い順に %1 問まで問題ファイルにします")
          .arg(kClassDrillFacts);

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

Day DayOfDate(const QDate& date) { return { date.year(), date.month(), date.day() }; }

// What a pupil's row says besides the figures: not in the class list, files that do not count.
QString PupilNote(const PupilRecords& pupil, const PupilFigures& figures)
{
    QStringList notes;
    if (!pupil.listed)
        notes << QStringLiteral("名簿にない");
    if (figures.unreadable > 0)
        notes << QStringLiteral("読めない記録 %1").arg(figures.unreadable);
    if (figures.beingWritten > 0)
        notes << QStringLiteral("書き込み中 %1").arg(figures.beingWritten);
    return notes.join(QStringLiteral("、"));
}

// A list of rows, any number of them selected, its columns as wide as their texts.
QTreeWidget* MakeList(QWidget* parent, const char* name, std::size_t columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setFont(ProgramFont(14));
    list->setRootIsDecorated(false);
    list->setColumnCount(static_cast<int>(columns));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setSectionsClickable(false);
    return list;
}

} // namespace

TRecordsForm::TRecordsForm()
    : m_job(new BackgroundJob(this))
    , m_exportJob(new BackgroundJob(this))
{
    MakeTeacherWindow(this, "RecordsForm", 1040, 760);

    RunList = MakeList(this, "RunList", std::size(kRunColumns));
    connect(RunList, &QTreeWidget::itemSelectionChanged, this, &TRecordsForm::SelectionChanged);
    connect(m_job, &BackgroundJob::failed, this,
        [this] { SummaryLabel->setText(QStringLiteral("結果ファイルを読み込めませんでした")); });

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName("SummaryLabel");
    SummaryLabel->setFont(ProgramFont(16));
    SummaryLabel->setWordWrap(true);

    QString whyNot;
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
    PractiseButton->setToolTip(kPractiseRuns);
    MakeButton = new QPushButton(QStringLiteral("問題ファイルを作る(&N)..."), this);
    MakeButton->setObjectName("MakeButton");
    PdfButton = new QPushButton(QStringLiteral("PDF に保存(&S)..."), this);
    PdfButton->setObjectName("PdfButton");
    PdfButton->setToolTip(kReportTip);
    PrintButton = new QPushButton(QStringLiteral("印刷(&T)..."), this);
    PrintButton->setObjectName("PrintButton");
    PrintButton->setToolTip(kReportTip);
    ExportButton = new QPushButton(QStringLiteral("表計算用に書き出す(&E)..."), this);
    ExportButton->setObjectName("ExportButton");
    ExportButton->setToolTip(QStringLiteral("選んだ記録を、表計算ソフトで開けるブック（.xlsx）に書き出します"));
    ExportButton->setEnabled(false);
    ReloadButton = new QPushButton(QStringLiteral("読み直す(&R)"), this);
    ReloadButton->setObjectName("ReloadButton");
    CloseButton = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    CloseButton->setObjectName("CloseButton");
    for (QPushButton* b :
        { PractiseButton, MakeButton, PdfButton, PrintButton, ExportButton, ReloadButton, CloseButton })
        b->setAutoDefault(false);
    connect(PdfButton, &QPushButton::clicked, this, &TRecordsForm::PdfButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TRecordsForm::PrintButtonClick);
    connect(PractiseButton, &QPushButton::clicked, this, &TRecordsForm::PractiseButtonClick);
    connect(MakeButton, &QPushButton::clicked, this, &TRecordsForm::drillRequested);
    connect(ExportButton, &QPushButton::clicked, this, &TRecordsForm::ExportButtonClick);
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
    buttons->addWidget(PdfButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(ExportButton);
    buttons->addStretch(1);
    buttons->addWidget(ReloadButton);
    buttons->addWidget(CloseButton);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(RunList, 1);
    m_layout->addWidget(SummaryLabel);
    m_layout->addLayout(grids);
    m_layout->addWidget(LegendLabel);
    m_layout->addLayout(buttons);
    ApplyNotation(false);
}

void TRecordsForm::ShowRecords(const QWidget* owner)
{
    ShowModeless(this, owner, m_placed, [this, owner] { return CentredOn(owner, this); });
    ReadFolder();
}

// Made when a class is first shown: without one, the window holds what it always held.
void TRecordsForm::MakeClassView()
{
    m_periodBar = new QWidget(this);
    PeriodLabel = new QLabel(m_periodBar);
    PeriodLabel->setObjectName("PeriodLabel");
    PeriodBox = new QComboBox(m_periodBar);
    PeriodBox->setObjectName("PeriodBox");
    for (const NotationText& period : kPeriods)
        PeriodBox->addItem(period.kana);
    PeriodBox->setCurrentIndex(ThisMonth);
    PeriodLabel->setBuddy(PeriodBox);
    FromDate = new QDateEdit(m_periodBar);
    FromDate->setObjectName("FromDate");
    ToDate = new QDateEdit(m_periodBar);
    ToDate->setObjectName("ToDate");
    auto* toLabel = new QLabel(QStringLiteral("〜"), m_periodBar);
    toLabel->setObjectName("ToLabel");
    for (QDateEdit* edit : { FromDate, ToDate }) {
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setCalendarPopup(true);
        edit->setEnabled(false);
        connect(edit, &QDateEdit::dateChanged, this, [this] {
            if (PeriodBox->currentIndex() == ChosenDays)
                PeriodChanged();
        });
    }
    connect(PeriodBox, &QComboBox::currentIndexChanged, this, &TRecordsForm::PeriodChanged);
    auto* period = new QHBoxLayout(m_periodBar);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(PeriodLabel);
    period->addWidget(PeriodBox);
    period->addWidget(FromDate);
    period->addWidget(toLabel);
    period->addWidget(ToDate);
    period->addStretch(1);

    PupilList = MakeList(this, "PupilList", std::size(kPupilColumns));
    connect(PupilList, &QTreeWidget::itemSelectionChanged, this, &TRecordsForm::PupilsChanged);

    // Made last, they come last in the keyboard's circle, which puts them before the run list, as on
    // the screen.
    m_layout->insertWidget(0, m_periodBar);
    m_layout->insertWidget(1, PupilList, 1);
    ApplyNotation(m_kanji);
}

void TRecordsForm::ReadFolder()
{
    m_classMode = !user.classFolder.empty();
    const bool first = m_classMode && PupilList == nullptr;
    if (first)
        MakeClassView();
    if (PupilList != nullptr) {
        m_periodBar->setVisible(m_classMode);
        PupilList->setVisible(m_classMode);
    }
    if (first)
        PupilList->setFocus();
    if (m_classMode) {
        ReadClass();
        return;
    }
    m_sheet.reset();
    ShowOneHistory(true);
    LegendLabel->setText(FactGridLegend(m_kanji));
    PractiseButton->setToolTip(kPractiseRuns);
    RunList->clear();
    SummaryLabel->setText(QStringLiteral("結果ファイルを読んでいます..."));
    auto result = std::make_shared<std::optional<std::vector<RunPtr>>>();
    const std::string folder = System().ResultsFolder();
    m_job->Start(
        QStringLiteral("結果ファイルを読んでいます..."),
        [result, folder, cache = m_cache](
            const BackgroundJob::Progress& progress) { *result = ReadRecords(folder, progress, cache.get()); },
        [this, result] {
            m_runs = std::move(result->value());
            FillList();
        });
    EnableReport(); // nothing to report until the read is done
}

// The files of every pupil, then their rows: the first nine tenths of the progress, and the last.
void TRecordsForm::ReadClass()
{
    if (!m_datesSet) {
        const LocalDateTime now = System().Now();
        FromDate->setDate(QDate(now.year, now.month, 1));
        ToDate->setDate(QDate(now.year, now.month, now.day));
        m_datesSet = true;
    }
    {
        const QSignalBlocker quiet(PupilList); // the pupils chosen stay chosen for the new rows
        PupilList->clear();
    }
    RunList->clear();
    SummaryLabel->setText(QStringLiteral("結果ファイルを読んでいます..."));
    auto result = std::make_shared<std::optional<ClassSheet>>();
    m_readingClass = true;
    m_job->Start(
        QStringLiteral("クラスの結果ファイルを読んでいます..."),
        [result, folder = user.classFolder, period = ChosenPeriod(), earlier = m_sheet, cache = m_cache](
            const BackgroundJob::Progress& progress) {
            auto records = ReadClassRecords(
                folder, [&progress](std::size_t done, std::size_t total) { return progress(9 * done, 10 * total); },
                cache.get());
            if (!records)
                return;
            *result = SheetOf(std::make_shared<const ClassRecords>(std::move(*records)), period, earlier.get(),
                [&progress](std::size_t done, std::size_t total) { return progress(9 * total + done, 10 * total); });
        },
        [this, result] {
            m_readingClass = false;
            m_sheet = std::make_shared<const ClassSheet>(std::move(result->value()));
            FillPupils();
        });
    EnableReport(); // nothing to report until the read is done
}

// The rows again for another period, from the runs read: the files are read again only at 読み直す.
void TRecordsForm::FigureClass()
{
    if (m_sheet == nullptr || m_readingClass) {
        ReadClass(); // a read cut short keeps in the cache the folders it finished
        return;
    }
    SummaryLabel->setText(QStringLiteral("まとめています..."));
    auto result = std::make_shared<std::optional<ClassSheet>>();
    m_job->Start(
        QStringLiteral("まとめています..."),
        [result, period = ChosenPeriod(), earlier = m_sheet](const BackgroundJob::Progress& progress) {
            *result = SheetOf(earlier->records, period, earlier.get(), progress);
        },
        [this, result] {
            m_sheet = std::make_shared<const ClassSheet>(std::move(result->value()));
            FillPupils();
        });
    EnableReport(); // nothing to report until the read is done
}

void TRecordsForm::PeriodChanged()
{
    const bool days = PeriodBox->currentIndex() == ChosenDays;
    FromDate->setEnabled(days);
    ToDate->setEnabled(days);
    if (m_classMode)
        FigureClass();
}

Period TRecordsForm::ChosenPeriod() const
{
    const LocalDateTime now = System().Now();
    switch (PeriodBox->currentIndex()) {
    case ThisWeek:
        return PeriodOf(PeriodKind::ThisWeek, now);
    case ThisMonth:
        return PeriodOf(PeriodKind::ThisMonth, now);
    case ChosenDays:
        return PeriodOf(PeriodKind::Range, now, DayOfDate(FromDate->date()), DayOfDate(ToDate->date()));
    default:
        return PeriodOf(PeriodKind::All, now);
    }
}

void TRecordsForm::FillPupils()
{
    {
        const QSignalBlocker quiet(PupilList);
        PupilList->clear();
        const std::string separator = System().DecimalSeparator();
        QList<QTreeWidgetItem*> items;
        for (std::size_t i = 0; i < m_sheet->rows.size(); ++i) {
            const PupilRecords& pupil = m_sheet->records->pupils[i];
            const PupilFigures& f = m_sheet->rows[i];
            auto* item = new QTreeWidgetItem;
            item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
            item->setText(kName, FromStd(pupil.name));
            item->setText(kRuns, QString::number(f.runs));
            item->setText(kProblems, QString::number(f.summary.answered));
            item->setText(kLastRun, f.lastRun ? MinuteText(*f.lastRun) : QStringLiteral("-"));
            item->setText(kPercent, FromStd(PercentText(f.summary)));
            item->setText(kTrend, FromStd(TrendText(f.trendPoints)));
            item->setToolTip(kTrend, QStringLiteral("期間の後半の正答率から前半の正答率を引いた差（ポイント）"));
            item->setText(kMedian, FromStd(MedianText(f.summary, separator)));
            item->setText(kMissed, FromStd(MostMissedText(f)));
            item->setText(kPupilNote, PupilNote(pupil, f));
            for (const int c : { kRuns, kProblems, kPercent, kTrend, kMedian })
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
            for (const RunPtr& run : pupil.runs) {
                if (!run->error.empty())
                    qCInfo(lcFiles).noquote()
                        << (run->beingWritten ? "results file being written:" : "results file not counted:")
                        << FromStd(pupil.name + "/" + run->name) << FromStd(run->error);
            }
        }
        PupilList->addTopLevelItems(items);
        // The pupils chosen before stay chosen; at first, every pupil is.
        for (QTreeWidgetItem* item : items) {
            const PupilRecords& pupil = m_sheet->records->pupils[item->data(0, Qt::UserRole).toULongLong()];
            item->setSelected(m_chosen.empty() || m_chosen.contains({ pupil.name, pupil.listed }));
        }
    }
    PupilsChanged();
}

std::vector<std::size_t> TRecordsForm::SelectedPupils() const
{
    std::vector<std::size_t> pupils;
    if (!m_classMode || m_sheet == nullptr)
        return pupils;
    for (int i = 0; i < PupilList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PupilList->topLevelItem(i);
        if (item->isSelected())
            pupils.push_back(item->data(0, Qt::UserRole).toULongLong());
    }
    return pupils;
}

bool TRecordsForm::ClassShown() const { return m_classMode; }

bool TRecordsForm::ClassGridShown() const { return m_classMode && SelectedPupils().size() != 1; }

void TRecordsForm::ShowOneHistory(bool shown)
{
    RunList->setVisible(shown);
    ChartView->setVisible(shown);
}

void TRecordsForm::PupilsChanged()
{
    if (m_sheet == nullptr)
        return;
    const std::vector<std::size_t> chosen = SelectedPupils();
    m_chosen.clear();
    for (const std::size_t i : chosen)
        m_chosen.emplace(m_sheet->records->pupils[i].name, m_sheet->records->pupils[i].listed);
    const QString listNote = m_sheet->records->listError.empty()
        ? QString()
        : QStringLiteral("名簿を読めません：%1。").arg(FromStd(m_sheet->records->listError));
    if (chosen.size() == 1) {
        ShowOneHistory(true);
        m_classCells.clear();
        const Period& period = m_sheet->period;
        m_runs.clear();
        for (const RunPtr& run : m_sheet->records->pupils[chosen[0]].runs) {
            if (period.Holds(run->when))
                m_runs.push_back(run);
        }
        LegendLabel->setText(FactGridLegend(m_kanji));
        PractiseButton->setToolTip(kPractiseRuns);
        FillList();
        if (!listNote.isEmpty())
            SummaryLabel->setText(listNote + SummaryLabel->text());
        return;
    }
    ShowOneHistory(false);
    m_runs.clear();
    RunList->clear();
    m_percentPoints.clear();
    m_medianPoints.clear();
    std::vector<NamedFigures> named;
    RunSummary all;
    std::int32_t runs = 0;
    for (const std::size_t i : chosen) {
        const PupilFigures& f = m_sheet->rows[i];
        named.push_back({ &m_sheet->records->pupils[i].name, &f });
        runs += f.runs;
        all.answered += f.summary.answered;
        all.firstTry += f.summary.firstTry;
    }
    m_classCells = ClassFactCells(named);
    AdditionGrid->SetClassCells(m_classCells);
    SubtractionGrid->SetClassCells(m_classCells);
    LegendLabel->setText(ClassGridLegend(m_kanji));
    PractiseButton->setToolTip(kPractiseClass);
    PractiseButton->setEnabled(std::any_of(
        m_classCells.begin(), m_classCells.end(), [](const auto& cell) { return cell.second.Count() > 0; }));
    EnableReport();
    SummaryLabel->setText(listNote
        + (chosen.empty()
                ? QStringLiteral("名前を選ぶと、その人の記録が出ます。2人より多く選ぶと、みんなの表が出ます。")
                : QStringLiteral("選んだ %1 人：記録 %2 回、問題 %3 問、1回で正解 %4 問（%5）")
                      .arg(chosen.size())
                      .arg(runs)
                      .arg(all.answered)
                      .arg(all.firstTry)
                      .arg(FromStd(PercentText(all)))));
}

void TRecordsForm::FillList()
{
    const QSignalBlocker quiet(RunList);
    RunList->clear();
    // A file that cannot be counted is greyed, in a grey that still reads on the list's background.
    const QColor unreadable
        = KeepContrast(QColor(96, 96, 96), RunList->palette().color(QPalette::Base), kListTextContrast);
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const RunRecord& run = *m_runs[i];
        auto* item = new QTreeWidgetItem;
        item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        item->setText(0, DateText(run));
        if (run.beingWritten) {
            if (!m_classMode)
                qCInfo(lcFiles).noquote() << "results file being written:" << FromStd(run.name) << FromStd(run.error);
            item->setText(kNoteColumn, FromStd(RunNote(run)));
            item->setFlags(Qt::ItemIsEnabled); // nothing in it to count yet
            for (int c = 0; c <= kNoteColumn; ++c)
                item->setForeground(c, unreadable);
        } else if (!run.error.empty()) {
            if (!m_classMode)
                qCInfo(lcFiles).noquote() << "results file not counted:" << FromStd(run.name) << FromStd(run.error);
            item->setText(kNoteColumn, FromStd(RunNote(run)));
            item->setFlags(Qt::ItemIsEnabled); // nothing in it to select
            for (int c = 0; c <= kNoteColumn; ++c)
                item->setForeground(c, unreadable);
        } else {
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

ReportSource TRecordsForm::ChosenReport() const
{
    ReportSource source;
    if (m_classMode) {
        if (m_sheet == nullptr)
            return source;
        const std::vector<std::size_t> chosen = SelectedPupils();
        source.ofClass = chosen.size() > 1;
        source.title = FolderName(user.classFolder);
        source.period = m_sheet->period;
        for (const std::size_t i : chosen) {
            const PupilRecords& pupil = m_sheet->records->pupils[i];
            source.pupils.push_back({ pupil.name, RunsInPeriod(pupil.runs, source.period) });
        }
        return source;
    }
    source.title = FolderName(System().ResultsFolder());
    // In the order read, newest first, whatever column the list is sorted by.
    std::vector<std::size_t> chosen;
    for (int i = 0; i < RunList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = RunList->topLevelItem(i);
        if (item->isSelected())
            chosen.push_back(item->data(0, Qt::UserRole).toULongLong());
    }
    std::sort(chosen.begin(), chosen.end());
    ReportPupil pupil { source.title, {} };
    for (const std::size_t i : chosen)
        pupil.runs.push_back(m_runs[i]);
    if (!pupil.runs.empty())
        source.period = { DayOf(pupil.runs.back()->when), DayOf(pupil.runs.front()->when) };
    source.pupils.push_back(std::move(pupil));
    return source;
}

void TRecordsForm::SelectionChanged()
{
    const std::vector<const RunRecord*> runs = SelectedRuns();
    const RunSummary s = Summarise(runs);
    const std::string separator = System().DecimalSeparator();
    SummaryLabel->setText(
        QStringLiteral("選んだ記録 %1 回：問題 %2 問、1回で正解 %3 問（%4）、中央値 %5 秒、合計 %6 秒")
            .arg(runs.size())
            .arg(s.answered)
            .arg(s.firstTry)
            .arg(FromStd(PercentText(s)), FromStd(MedianText(s, separator)), FromStd(TotalText(s, separator))));
    const auto cells = FactCells(runs, s.medianTenthsX2);
    AdditionGrid->SetCells(cells);
    SubtractionGrid->SetCells(cells);
    PractiseButton->setEnabled(s.answered > 0);

    QList<QPointF> percent;
    QList<QPointF> median;
    ChartPoints(runs, percent, median);
    m_percentPoints = percent;
    m_medianPoints = median;
    if (m_chart != nullptr)
        m_chart->SetRuns(percent, median);
    EnableReport();
}

// Something to report: a pupil chosen in the class, or a run chosen without one; for a workbook, a
// run among them.
void TRecordsForm::EnableReport()
{
    const bool reading = m_job->Running() || (m_classMode && m_sheet == nullptr);
    const bool chosen = m_classMode ? !SelectedPupils().empty() : !RunList->selectedItems().isEmpty();
    PdfButton->setEnabled(!reading && chosen);
    PrintButton->setEnabled(!reading && chosen);
    // A workbook has rows only of runs: a pupil without any makes none.
    const ReportSource source = ChosenReport();
    ExportButton->setEnabled(!reading
        && std::any_of(
            source.pupils.begin(), source.pupils.end(), [](const ReportPupil& p) { return !p.runs.empty(); }));
}

bool TRecordsForm::DrawWithProgress(const std::function<bool(const ReportProgress&)>& draw)
{
    // Drawn here, a page at a time: the chart and the grids are widgets' work, which stays on this
    // thread. The dialog, modal, keeps the windows painting between pages once a moment has passed.
    std::unique_ptr<QProgressDialog> dialog(
        MakeProgressDialog(this, QStringLiteral("報告を作っています..."), QStringLiteral("中止")));
    dialog->setMinimumDuration(BackgroundJob::kMomentMs);
    dialog->setValue(0);
    return draw([&dialog](int done, int total) {
        dialog->setValue(ProgressSteps(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total)));
        return !dialog->wasCanceled();
    });
}

void TRecordsForm::PdfButtonClick()
{
    Guarded(this, [this] {
        const ReportSource source = ChosenReport();
        const auto chosen = ChooseSaveFile(
            this, ProposedName(".pdf"), { QStringLiteral("PDF ﾌｧｲﾙ(*.pdf)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
        if (!chosen)
            return;
        DrawWithProgress([&](const ReportProgress& progress) {
            return WriteReportPdf(ToStd(chosen->path), source, m_kanji, progress);
        });
    });
}

void TRecordsForm::PrintButtonClick()
{
    Guarded(this, [this] {
        const ReportSource source = ChosenReport();
        QPrinter printer(QPrinter::HighResolution);
        // The page size the system gives the printer; A4 where it gives none.
        const QPrinterInfo info(printer);
        if (info.isNull() || !info.defaultPageSize().isValid())
            printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        printer.setDocName(FromStd(source.title));
        if (!RunPrintDialog(this, printer))
            return;
        DrawWithProgress(
            [&](const ReportProgress& progress) { return DrawReport(printer, source, m_kanji, progress); });
    });
}

QList<QPointF> TRecordsForm::PercentPoints() const { return m_percentPoints; }

QList<QPointF> TRecordsForm::MedianPoints() const { return m_medianPoints; }

bool TRecordsForm::Reading() const { return m_job->Running(); }

bool TRecordsForm::Exporting() const { return m_exportJob->Running(); }

// きろく<date>.pdf (or another extension) in the class folder or the results folder, the first
// name not taken.
QString TRecordsForm::ProposedName(const char* extension) const
{
    std::string folder = m_classMode ? user.classFolder : System().ResultsFolder();
    if (!folder.ends_with('/'))
        folder += '/';
    return FromStd(DatedFileName(folder, "きろく", System().Now(), extension));
}

void TRecordsForm::ExportButtonClick()
{
    Guarded(this, [this] {
        auto source = std::make_shared<const ReportSource>(ChosenReport());
        const auto chosen = ChooseSaveFile(
            this, ProposedName(".xlsx"), { QStringLiteral("Excel ブック(*.xlsx)"), QStringLiteral("すべてのﾌｧｲﾙ(*)") });
        if (!chosen)
            return;
        m_exportJob->Start(
            QStringLiteral("表計算用に書き出しています..."),
            [source, path = ToStd(chosen->path), kanji = m_kanji](
                const BackgroundJob::Progress& progress) { WriteWorkbook(path, *source, kanji, progress); },
            [] {});
    });
}

void TRecordsForm::PractiseButtonClick()
{
    Guarded(this, [this] {
        const bool ofClass = ClassGridShown();
        std::vector<Fact> facts = ofClass ? ClassPractiseFacts(m_classCells) : PractiseFacts(SelectedRuns());
        if (facts.empty()) {
            ShowWarningBox(this,
                ofClass ? QStringLiteral("選んだ人には、まちがえた問題も時間がかかった問題もありません。")
                        : QStringLiteral("選んだ記録には、まちがえた問題も時間がかかった問題もありません。"),
                QStringLiteral("警告"));
            return;
        }
        if (const auto path = SaveDrill(this, std::move(facts), "まちがい", ShuffleBox->isChecked()))
            emit problemFileMade(*path);
    });
}

void TRecordsForm::ApplyNotation(bool kanji)
{
    m_kanji = kanji;
    setWindowTitle(kTitle.In(kanji));
    if (PupilList != nullptr) {
        PeriodLabel->setText(kPeriodLabel.In(kanji));
        for (int i = 0; i < PeriodBox->count(); ++i)
            PeriodBox->setItemText(i, kPeriods[i].In(kanji));
        PupilList->setHeaderLabels(CaptionsIn(kPupilColumns, kanji));
    }
    RunList->setHeaderLabels(CaptionsIn(kRunColumns, kanji));
    AdditionGrid->SetTitle(kAddition.In(kanji));
    SubtractionGrid->SetTitle(kSubtraction.In(kanji));
    if (m_chart != nullptr)
        m_chart->SetSeriesNames(kPercentSeries.In(kanji), kMedianSeries.In(kanji));
    LegendLabel->setText(ClassGridShown() ? ClassGridLegend(kanji) : FactGridLegend(kanji));
}

void TRecordsForm::keyPressEvent(QKeyEvent* event)
{
    if (!PressFocusedButton(this, event))
        QDialog::keyPressEvent(event);
}
