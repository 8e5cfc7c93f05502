/*
 * Reads a class folder in a job, works out a row of figures for each pupil over a chosen period,
 * and answers for the pupils selected. Read builds m_sheet and m_fluency from the files; Figure
 * builds both again from the records already held. In both, the job's first function fills a
 * shared result from captured copies, and its second moves that result into the members and calls
 * FillPupils. FillPupils ends in PupilsSelected, which remembers the selection and emits
 * pupilsChanged. One index stands for a pupil in the records, the rows and the fluency alike.
 */
#include "ui/desk/ClassView.h"

#include "engine/formats/ClassList.h"
#include "engine/formats/PracticeFile.h"
#include "engine/quiz/QuizState.h"
#include "engine/quiz/WaitingRuns.h"
#include "ui/desk/RecordsList.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/platform/BackgroundJob.h"
#include "ui/platform/GuiPlatform.h"
#include "ui/platform/Logging.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// The order must match PeriodEntry in the header, whose values are compared with PeriodBox's
// index: 日付で選ぶ at index 3 is ChosenDays.
const char* const kPeriods[] = { "今週", "今月", kAllRunsWord, "日付で選ぶ" };

Day DayOfDate(const QDate& date) { return { date.year(), date.month(), date.day() }; }

// What a read or a figuring comes to: the rows, and the fluency where the practice is offered.
struct SheetAndFluency {
    std::optional<ClassSheet> sheet;
    std::shared_ptr<const FluencySheet> fluency;
};

// The runs go in by pupil in the order of the records, since the rows later look up the fluency by
// the same index. They are a pupil's runs of all time; the period only helps settle the day the
// fluency is figured for. Without a practice the result is null, which hides the score column and
// leaves the fluency out of reports.
std::shared_ptr<const FluencySheet> FluencyOfClass(
    const ClassRecords& records, const std::optional<PracticeSetup>& practice, const Period& period, Day today)
{
    if (!practice)
        return nullptr;
    std::vector<std::vector<RunPtr>> runs;
    for (const PupilRecords& pupil : records.pupils)
        runs.push_back(pupil.runs);
    return std::make_shared<const FluencySheet>(FluencySheetOf(runs, *practice, FluencyDay(period, today)));
}

// A period's end may be the 31st of any month: it ends with the month.
QDate DateOfDay(const Day& day)
{
    const QDate first(day.year, day.month, 1);
    // For 31 February 2023, min(31, 28) - 1 = 27 days are added to the 1st, which gives the 28th;
    // a QDate made straight from the 31st would be invalid.
    return first.addDays(std::min(day.day, first.daysInMonth()) - 1);
}

// What a pupil's row says besides the figures: not in the class list, a folder that cannot be
// read, runs still waiting on this machine, files that do not count, a folder outside the class.
QString PupilNote(const PupilRecords& pupil, const PupilFigures& figures, std::size_t waiting)
{
    QStringList notes;
    if (!pupil.listed)
        notes << QString::fromUtf8(kNotListed);
    if (pupil.folderError != 0)
        notes << QStringLiteral("フォルダーを読めません（%1）").arg(FromStd(UnreadableFolderText(pupil.folderError)));
    if (waiting > 0)
        notes << QStringLiteral("このパソコンで送信待ち %1").arg(waiting);
    if (const std::string note = FiguresNote(figures); !note.empty())
        notes << FromStd(note);
    if (!pupil.outside.empty())
        notes << QStringLiteral("フォルダーがクラスの外（%1）にあり、新しい記録は書き込まれません")
                     .arg(FromStd(pupil.outside));
    return notes.join(QStringLiteral("、"));
}

} // namespace

ClassView::ClassView(QWidget* window, BackgroundJob& job, std::shared_ptr<RecordsCache> cache)
    : QObject(window)
    , m_job(job)
    , m_cache(std::move(cache))
{
    PeriodBar = new QWidget(window);
    PeriodLabel = new QLabel(QString::fromUtf8(kPeriodWord) + QStringLiteral("(&D):"), PeriodBar);
    PeriodLabel->setObjectName("PeriodLabel");
    PeriodBox = new QComboBox(PeriodBar);
    PeriodBox->setObjectName("PeriodBox");
    PeriodBox->addItems(WordsOf(kPeriods));
    PeriodBox->setCurrentIndex(ThisMonth);
    PeriodLabel->setBuddy(PeriodBox);
    FromDate = new QDateEdit(PeriodBar);
    FromDate->setObjectName("FromDate");
    ToDate = new QDateEdit(PeriodBar);
    ToDate->setObjectName("ToDate");
    auto* toLabel = new QLabel(QStringLiteral("〜"), PeriodBar);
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
    // Connected only now: filling the box above changes its index, and PeriodChanged uses FromDate
    // and ToDate, which did not exist at that point.
    connect(PeriodBox, &QComboBox::currentIndexChanged, this, &ClassView::PeriodChanged);
    auto* period = new QHBoxLayout;
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(PeriodLabel);
    period->addWidget(PeriodBox);
    period->addWidget(FromDate);
    period->addWidget(toLabel);
    period->addWidget(ToDate);
    period->addStretch(1);

    PupilList = MakeRecordsList(window, "PupilList", std::size(kPupilColumns));
    PupilList->setHeaderLabels(WordsOf(kPupilColumns));
    // This moves the column on the screen alone: its logical number stays kScore, so setText and
    // setColumnHidden go on using the constants. The first argument is a visual position, equal to
    // the logical one because no section has been moved yet.
    PupilList->header()->moveSection(kScore, kMissed); // among the figures
    PupilList->setColumnHidden(kScore, true); // until a practice is offered
    connect(PupilList, &QTreeWidget::itemSelectionChanged, this, &ClassView::PupilsSelected);

    ClassNote = new QLabel(PeriodBar);
    ClassNote->setObjectName("ClassNote");
    ClassNote->setWordWrap(true);
    ClassNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ClassNote->hide();
    MergeButton = new QPushButton(QStringLiteral("両方の名簿の名前を使う(&B)..."), PeriodBar);
    MergeButton->setObjectName("MergeButton");
    MergeButton->setAutoDefault(false);
    MergeButton->hide();
    connect(MergeButton, &QPushButton::clicked, this, &ClassView::mergeRequested);
    auto* bar = new QVBoxLayout(PeriodBar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto* note = new QHBoxLayout;
    note->addWidget(ClassNote, 1);
    note->addWidget(MergeButton, 0, Qt::AlignTop);
    bar->addLayout(period);
    bar->addLayout(note);
}

void ClassView::SetShown(bool shown)
{
    m_shown = shown;
    PeriodBar->setVisible(shown);
    PupilList->setVisible(shown);
    ShowFolderState();
}

// The next Figure finds no sheet and so reads the files. A figuring under way has its own shared
// pointer to the old sheet, so the records are not freed under it.
void ClassView::Forget()
{
    m_sheet.reset();
    m_fluency.reset();
}

// The files of every pupil, then their rows: the first nine tenths of the progress, and the last.
void ClassView::Read()
{
    if (!m_datesSet) {
        ShowPeriodDates();
        m_datesSet = true;
    }
    {
        const QSignalBlocker quiet(PupilList); // the pupils chosen stay chosen for the new rows
        PupilList->clear();
    }
    struct Read {
        std::optional<ClassSheet> sheet;
        std::shared_ptr<const FluencySheet> fluency; // where the practice is offered
        FolderState folder;
    };
    auto result = std::make_shared<Read>();
    // Stays true until the second function below runs, so a change of period in the meantime makes
    // Figure start a read again instead of figuring the sheet from before.
    m_reading = true;
    // The folder, the period, the day and the shared pointers are captured by value here, so the
    // first function needs no widget or member while the teacher goes on using the window.
    m_job.Start(
        QStringLiteral("クラスの結果ファイルを読んでいます..."),
        [result, folder = user.classFolder, period = ChosenPeriod(), earlier = m_sheet, cache = m_cache,
            today = DayOf(System().Now())](const BackgroundJob::Progress& progress) {
            // What waited on this machine for the class folder goes first, so that the rows count it.
            SendWaitingRuns(folder);
            auto records = ReadClassRecords(
                folder, [&progress](std::size_t done, std::size_t total) { return progress(9 * done, 10 * total); },
                cache.get());
            if (!records)
                return;
            FolderState& found = result->folder;
            for (const WaitingRun& run : WaitingRuns(folder)) {
                ++found.waiting[run.pupil];
                ++found.waitingTotal;
            }
            if (records->folderError == 0) {
                found.losing = MountThatLosesFiles(folder);
                found.conflicts = ClassListConflicts(folder);
            }
            // The sheet keeps these records through the shared pointer, which lets Figure work
            // without the files. They are moved out of `records`, so its folderError had to be
            // looked at before this.
            auto read = std::make_shared<const ClassRecords>(std::move(*records));
            // With 20 steps in each part, step 5 of the reading reports 45 of 200 and step 5 of
            // the figuring 9 * 20 + 5 = 185 of 200. `earlier` is null at a first read and after
            // Forget.
            result->sheet = SheetOf(read, period, earlier.get(),
                [&progress](std::size_t done, std::size_t total) { return progress(9 * total + done, 10 * total); });
            const PracticeRead practice = ReadClassPractice(folder);
            result->fluency = FluencyOfClass(
                *read, practice.InForce() ? std::optional(practice.setup) : std::nullopt, period, today);
        },
        [this, result] {
            m_reading = false;
            // value() throws when there is no sheet, so this function counts on running only after
            // a first function that got one from SheetOf.
            m_sheet = std::make_shared<const ClassSheet>(std::move(result->sheet.value()));
            m_fluency = result->fluency;
            ShowPeriodDates(); // every run's first day is known now
            // Must be set before FillPupils, which takes the number of waiting runs for each
            // pupil's note from it.
            m_folder = std::move(result->folder);
            ShowFolderState();
            FillPupils();
        });
    emit busy(QString::fromUtf8(kReadingResults));
}

// Builds the text afresh from m_folder, one line for each matter. The m_shown tests keep a read
// that ends while the view is hidden from bringing up the note or the button.
void ClassView::ShowFolderState()
{
    QStringList notes;
    if (m_folder.losing)
        notes << FromStd(m_folder.losing->warning);
    if (!m_folder.conflicts.empty()) {
        QStringList names;
        for (const std::string& name : m_folder.conflicts)
            names << FromStd(name);
        notes << QStringLiteral("名簿の競合コピーがあります（%1）。ほかのパソコンでも名簿を変えたとき、同期サービスが"
                                "片方をこの名前で残したものです。")
                     .arg(names.join(QStringLiteral("、")));
    }
    if (m_folder.waitingTotal > 0)
        notes << QStringLiteral("このパソコンに、まだクラスのフォルダーに送っていない記録が %1 回あります。"
                                "クラスのフォルダーにつながったときに送ります。")
                     .arg(m_folder.waitingTotal);
    ClassNote->setText(notes.join('\n'));
    ClassNote->setVisible(m_shown && !notes.isEmpty());
    MergeButton->setVisible(m_shown && !m_folder.conflicts.empty());
}

// The rows again for another period, from the runs read: the files are read again only at 読み直す.
void ClassView::Figure()
{
    if (m_sheet == nullptr || m_reading) {
        Read(); // a read cut short keeps in the cache the folders it finished
        return;
    }
    auto result = std::make_shared<SheetAndFluency>();
    std::optional<PracticeSetup> practice;
    // The practice comes from the last read, so one changed in the folder since then counts only
    // after the next read.
    if (m_fluency != nullptr)
        practice = m_fluency->setup;
    m_job.Start(
        QStringLiteral("まとめています..."),
        [result, period = ChosenPeriod(), earlier = m_sheet, practice, today = DayOf(System().Now())](
            const BackgroundJob::Progress& progress) {
            result->sheet = SheetOf(earlier->records, period, earlier.get(), progress);
            if (result->sheet)
                result->fluency = FluencyOfClass(*earlier->records, practice, period, today);
        },
        [this, result] {
            m_sheet = std::make_shared<const ClassSheet>(std::move(result->sheet.value()));
            m_fluency = result->fluency;
            FillPupils();
        });
    emit busy(QStringLiteral("まとめています..."));
}

// Runs for a new entry in the box and for a new date under ChosenDays. On the change to
// ChosenDays, ShowPeriodDates returns at once, so the fields keep the days of the period before
// and ChosenPeriod reads those as the range.
void ClassView::PeriodChanged()
{
    const bool days = PeriodBox->currentIndex() == ChosenDays;
    FromDate->setEnabled(days);
    ToDate->setEnabled(days);
    ShowPeriodDates();
    if (m_shown)
        Figure();
}

// The days of the period chosen stand in the date fields, which are the teacher's to change only for
// days chosen (and start from the period shown before).
void ClassView::ShowPeriodDates()
{
    if (PeriodBox->currentIndex() == ChosenDays)
        return;
    const Period period = ChosenPeriod();
    const Day today = DayOf(System().Now());
    // Every run: from the first run of the class read, or today when there is none yet.
    Day first = period.first.value_or(today);
    // The runs are newest first, so back() is a pupil's oldest, and the least of these days is the
    // first of the class. As `first` starts at today, a run dated later does not move it.
    if (!period.first && m_sheet != nullptr) {
        for (const PupilRecords& pupil : m_sheet->records->pupils) {
            if (!pupil.runs.empty())
                first = std::min(first, DayOf(pupil.runs.back()->when));
        }
    }
    const QSignalBlocker quietFrom(FromDate);
    const QSignalBlocker quietTo(ToDate);
    FromDate->setDate(DateOfDay(first));
    ToDate->setDate(DateOfDay(period.last.value_or(std::max(today, first))));
}

// Gives the period asked for, while m_sheet->period is the one the rows were figured for; the two
// differ while a job is under way. AllRuns has no case of its own and falls to default.
Period ClassView::ChosenPeriod() const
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

// Needs m_sheet, m_fluency and m_folder to be set already. Signals are blocked while rows are
// removed, added and selected: the clearing alone could otherwise reach PupilsSelected and empty
// m_chosen before the old choice is put back. PupilsSelected is then called once by hand.
void ClassView::FillPupils()
{
    {
        const QSignalBlocker quiet(PupilList);
        PupilList->clear();
        const std::string separator = System().DecimalSeparator();
        QList<QTreeWidgetItem*> items;
        // A class folder that cannot be reached has no rows: not a row of nothing for every pupil.
        for (std::size_t i = 0; i < (Unreached() ? 0 : m_sheet->rows.size()); ++i) {
            const PupilRecords& pupil = m_sheet->records->pupils[i];
            const PupilFigures& f = m_sheet->rows[i];
            auto* item = new QTreeWidgetItem;
            // The index travels with the item, so a selected row leads back to its pupil whatever
            // its place in the list.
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
            const auto waiting = m_folder.waiting.find(pupil.name);
            item->setText(kPupilNote, PupilNote(pupil, f, waiting == m_folder.waiting.end() ? 0 : waiting->second));
            if (m_fluency != nullptr) {
                item->setText(kScore, FromStd(ScoreText(m_fluency->pupils[i])));
                item->setToolTip(kScore,
                    QStringLiteral("練習する問題のうち覚えた問題の割合（0〜100）と、先週からの変化。%1")
                        .arg(FromStd(FluencyBasisText(*m_fluency))));
            }
            for (const int c : { kRuns, kProblems, kPercent, kTrend, kMedian, kScore })
                item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
            for (const RunPtr& run : pupil.runs) {
                if (!run->error.empty())
                    qCInfo(lcFiles).noquote()
                        << (run->beingWritten ? "results file being written:" : "results file not counted:")
                        << FromStd(pupil.name + "/" + run->name) << FromStd(run->error);
            }
        }
        // Comes before the selecting below, since setSelected does nothing on an item that is not
        // in a tree. The list owns the items from here.
        PupilList->addTopLevelItems(items);
        PupilList->setColumnHidden(kScore, m_fluency == nullptr);
        // The pupils chosen before stay chosen; at first, every pupil is.
        for (QTreeWidgetItem* item : items) {
            const PupilRecords& pupil = m_sheet->records->pupils[item->data(0, Qt::UserRole).toULongLong()];
            // `listed` is part of the key so that a listed and an unlisted pupil of the same name
            // are told apart. An empty set selects every row.
            item->setSelected(m_chosen.empty() || m_chosen.contains({ pupil.name, pupil.listed }));
        }
    }
    PupilsSelected();
}

// The order is that of the list, not of the clicks; ChosenReport and ChosenFigures rely on it to
// keep pupils and rows in step. The null test matters after Forget, when rows may remain without a
// sheet behind them.
std::vector<std::size_t> ClassView::SelectedPupils() const
{
    std::vector<std::size_t> pupils;
    if (m_sheet == nullptr)
        return pupils;
    for (int i = 0; i < PupilList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = PupilList->topLevelItem(i);
        if (item->isSelected())
            pupils.push_back(item->data(0, Qt::UserRole).toULongLong());
    }
    return pupils;
}

void ClassView::PupilsSelected()
{
    if (m_sheet == nullptr)
        return;
    const std::vector<std::size_t> chosen = SelectedPupils();
    // Names are kept rather than indices, because the next read may put a pupil at another index.
    m_chosen.clear();
    for (const std::size_t i : chosen)
        m_chosen.emplace(m_sheet->records->pupils[i].name, m_sheet->records->pupils[i].listed);
    m_cells.clear();
    // For a single pupil m_cells stays empty. The entries of `named` point into m_sheet, so they
    // are good only as long as that sheet lives.
    if (chosen.size() != 1) {
        std::vector<NamedFigures> named;
        for (const std::size_t i : chosen)
            named.push_back({ &m_sheet->records->pupils[i].name, &m_sheet->rows[i] });
        m_cells = ClassFactCells(named);
    }
    emit pupilsChanged();
}

// Uses m_sheet->period and not ChosenPeriod, so that the runs match the rows even while another
// period is being figured. Needs a sheet and a valid index.
std::vector<RunPtr> ClassView::RunsOf(std::size_t pupil) const
{
    return RunsInPeriod(m_sheet->records->pupils[pupil].runs, m_sheet->period);
}

// The reference points into the records of m_sheet, so do not hold it across a read or Forget.
const std::vector<RunPtr>& ClassView::AllRunsOf(std::size_t pupil) const
{
    return m_sheet->records->pupils[pupil].runs;
}

QString ClassView::ListNote() const
{
    if (Unreached())
        return {}; // the folder's words say it all: the list is in it
    if (m_sheet == nullptr || m_sheet->records->listError.empty())
        return {};
    return QStringLiteral("名簿を読めません：%1。").arg(FromStd(m_sheet->records->listError));
}

bool ClassView::Unreached() const { return m_sheet != nullptr && m_sheet->records->folderError != 0; }

QString ClassView::SummaryText() const
{
    if (Unreached())
        return QStringLiteral("クラスのフォルダーに つながりません（%1）。読み直すと、もう一度つなぎます。")
            .arg(FromStd(UnreadableFolderText(m_sheet->records->folderError)));
    const std::vector<std::size_t> chosen = SelectedPupils();
    if (chosen.empty())
        return QStringLiteral("名前を選ぶと、その人の記録が出ます。2人以上選ぶと、みんなの表が出ます。");
    // The percentage comes from the summed problems, not from the pupils' percentages: 9 right of
    // 10 and 15 right of 30 make 24 of 40, which is 60, where the mean of 90 and 50 would be 70.
    RunSummary all;
    std::int32_t runs = 0;
    for (const std::size_t i : chosen) {
        const PupilFigures& f = m_sheet->rows[i];
        runs += f.runs;
        all.answered += f.summary.answered;
        all.firstTry += f.summary.firstTry;
    }
    return QStringLiteral("選んだ %1 人：記録 %2 回、問題 %3 問、1回で正解 %4 問（%5）")
        .arg(chosen.size())
        .arg(runs)
        .arg(all.answered)
        .arg(all.firstTry)
        .arg(FromStd(PercentText(all)));
}

// The report's pupils, its fluency and the rows of ChosenFigures are filled in the order of
// SelectedPupils, so one index fits all three. Without a sheet an empty report comes back.
ReportSource ClassView::ChosenReport() const
{
    ReportSource source;
    if (m_sheet == nullptr)
        return source;
    const std::vector<std::size_t> chosen = SelectedPupils();
    source.ofClass = chosen.size() > 1;
    source.title = FolderName(user.classFolder);
    source.period = m_sheet->period;
    for (const std::size_t i : chosen)
        source.pupils.push_back({ m_sheet->records->pupils[i].name, RunsOf(i) });
    if (m_fluency != nullptr) {
        // A new sheet with just the chosen pupils, because m_fluency is indexed by the whole
        // class: with pupils 2 and 5 chosen, their fluency must stand at 0 and 1, beside their
        // runs.
        auto fluency = std::make_shared<FluencySheet>(FluencySheet { m_fluency->setup, m_fluency->asOf, {} });
        for (const std::size_t i : chosen)
            fluency->pupils.push_back(m_fluency->pupils[i]);
        source.fluency = std::move(fluency);
    }
    return source;
}

ReportFigures ClassView::ChosenFigures() const
{
    ReportFigures figures;
    if (m_sheet == nullptr)
        return figures;
    const std::vector<std::size_t> chosen = SelectedPupils();
    for (const std::size_t i : chosen)
        figures.rows.push_back(m_sheet->rows[i]);
    if (chosen.size() > 1)
        figures.cells = m_cells;
    return figures;
}
