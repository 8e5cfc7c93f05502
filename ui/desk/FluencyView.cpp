/*
 * Shows how far facts have been learnt, for one pupil or for several, in a grid for + and a grid
 * for -, with texts around them. ShowPupil and ShowClass fill the same widgets, and Clear hides
 * all but ScoreLabel, which then carries the reason. The three can follow one another in any
 * order, so each must replace, empty or hide what the one before left. The view stores no records
 * of its own and works from what the caller passes in.
 */
#include "ui/desk/FluencyView.h"

#include "ui/figures/FactGrid.h"
#include "ui/figures/FactGridPicture.h"
#include "ui/figures/RecordsTexts.h"
#include "ui/platform/GuiPlatform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The days facts became known, as many as a few lines hold.
constexpr std::size_t kKnownShown = 40;

QLabel* WrappedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

FluencyView::FluencyView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("FluencyView");
    ScoreLabel = WrappedLabel("ScoreLabel", this);
    ScoreLabel->setFont(ProgramFont(16));
    AdditionMatrix = new FactGrid('+', "AdditionMatrix", this);
    SubtractionMatrix = new FactGrid('-', "SubtractionMatrix", this);
    AdditionMatrix->SetTitle(QString::fromUtf8(kAdditionWord));
    SubtractionMatrix->SetTitle(QString::fromUtf8(kSubtractionWord));
    // Whole, or not at all: a matrix cut short would hide its largest facts.
    for (FactGrid* matrix : { AdditionMatrix, SubtractionMatrix })
        matrix->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AdditionMatrix->setAccessibleName(QStringLiteral("足し算の覚えた問題"));
    SubtractionMatrix->setAccessibleName(QStringLiteral("引き算の覚えた問題"));
    WeeksLabel = WrappedLabel("WeeksLabel", this);
    KnownLabel = WrappedLabel("KnownLabel", this);
    MatrixLegend = WrappedLabel("MatrixLegend", this);

    auto* side = new QVBoxLayout;
    side->addWidget(WeeksLabel);
    side->addWidget(KnownLabel);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(AdditionMatrix, 0, Qt::AlignTop);
    row->addWidget(SubtractionMatrix, 0, Qt::AlignTop);
    row->addLayout(side, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScoreLabel);
    layout->addLayout(row);
    layout->addWidget(MatrixLegend);
    layout->addStretch(1);
    // Starts with an empty text and the grids hidden, until a caller has something to show.
    Clear({});
}

// Puts each grid's content into words for screen readers. The stage serves as an index into three
// counters, so its values must stay within 0 to 2. The counters are passed with the highest stage
// first: stages 2, 2 and 0 under one sign give StagesText(2, 0, 1).
void FluencyView::Describe(const std::vector<FactProgress>& facts)
{
    for (FactGrid* matrix : { AdditionMatrix, SubtractionMatrix }) {
        const char op = matrix == AdditionMatrix ? '+' : '-';
        std::int32_t counts[3] = {};
        for (const FactProgress& p : facts) {
            if (p.fact.op == op)
                ++counts[static_cast<int>(p.stage)];
        }
        matrix->setAccessibleDescription(FromStd(StagesText(counts[2], counts[1], counts[0])));
    }
}

void FluencyView::ShowPupil(
    const PupilFluency& pupil, const std::vector<RunPtr>& runs, const PracticeSetup& setup, Day asOf)
{
    ScoreLabel->setText(FromStd(PupilFluencyText(pupil, { setup, asOf, {} })));
    AdditionMatrix->SetFluency(pupil.facts);
    SubtractionMatrix->SetFluency(pupil.facts);
    Describe(pupil.facts);
    QStringList weeks;
    for (const WeekScore& week : WeeksOfPupil(runs, setup, asOf))
        weeks << QStringLiteral("%1〜 %2").arg(FromStd(ShortDayText(week.monday))).arg(week.score);
    WeeksLabel->setText(QStringLiteral("週ごとのすらすらスコア：") + weeks.join(QStringLiteral("　")));
    const std::string known = KnownDaysText(pupil, kKnownShown);
    KnownLabel->setText(known.empty() ? QStringLiteral("覚えた問題はまだありません")
                                      : QStringLiteral("覚えた日（新しい順）：") + FromStd(known));
    MatrixLegend->setText(FluencyLegend());
    // An earlier Clear may have hidden these. The casts give the braced list a single element
    // type, which the loop needs.
    for (QWidget* w :
        { static_cast<QWidget*>(AdditionMatrix), static_cast<QWidget*>(SubtractionMatrix),
            static_cast<QWidget*>(WeeksLabel), static_cast<QWidget*>(KnownLabel), static_cast<QWidget*>(MatrixLegend) })
        w->show();
}

void FluencyView::ShowClass(const FluencySheet& sheet, const std::vector<std::size_t>& chosen)
{
    // Besides giving a hint, this return keeps the mean below from dividing by zero.
    if (chosen.empty()) {
        Clear(QStringLiteral("名前を選ぶと、その人たちの覚えた問題が出ます。"));
        return;
    }
    std::int32_t total = 0;
    std::int32_t highest = 0;
    // Starts at the top of the 0 to 100 scale, so that the first score takes its place.
    std::int32_t lowest = 100;
    for (const std::size_t i : chosen) {
        const std::int32_t score = sheet.pupils.at(i).score;
        total += score;
        highest = std::max(highest, score);
        lowest = std::min(lowest, score);
    }
    const auto size = static_cast<std::int32_t>(chosen.size());
    // The mean is rounded to a whole number, halves up, without floating point: scores 70 and 75
    // give (2 * 145 + 2) / 4 = 73. Each arg fills the lowest number left, so kScoreWord, given
    // last, goes to %6 although that stands second in the text.
    ScoreLabel->setText(QStringLiteral("選んだ %1 人の%6：平均 %2、いちばん高い %3、いちばん低い %4（%5）")
                            .arg(size)
                            .arg((2 * total + size) / (2 * size))
                            .arg(highest)
                            .arg(lowest)
                            .arg(FromStd(FluencyBasisText(sheet)))
                            .arg(QString::fromUtf8(kScoreWord)));
    const std::vector<ClassFactFluency> cells = ClassFluencyOf(sheet, chosen);
    AdditionMatrix->SetClassFluency(cells, size);
    SubtractionMatrix->SetClassFluency(cells, size);
    for (FactGrid* matrix : { AdditionMatrix, SubtractionMatrix }) {
        const char op = matrix == AdditionMatrix ? '+' : '-';
        std::int32_t facts = 0;
        std::int32_t byAll = 0;
        for (const ClassFactFluency& c : cells) {
            if (c.fact.op == op) {
                ++facts;
                // With 3 pupils chosen, a fact known by 3 adds 1 and a fact known by 2 adds
                // nothing.
                byAll += c.known == size ? 1 : 0;
            }
        }
        matrix->setAccessibleDescription(QStringLiteral("%1 問のうち、全員が覚えた問題 %2").arg(facts).arg(byAll));
    }
    // Weeks and days belong to a single pupil; left in place, the last pupil's would stand beside
    // the grids of the class.
    WeeksLabel->clear();
    KnownLabel->clear();
    MatrixLegend->setText(ClassFluencyLegend());
    for (QWidget* w : { static_cast<QWidget*>(AdditionMatrix), static_cast<QWidget*>(SubtractionMatrix),
             static_cast<QWidget*>(MatrixLegend) })
        w->show();
}

// The grids keep their old contents while hidden, so showing them again is left to ShowPupil and
// ShowClass, which fill them first.
void FluencyView::Clear(const QString& why)
{
    ScoreLabel->setText(why);
    for (QWidget* w :
        { static_cast<QWidget*>(AdditionMatrix), static_cast<QWidget*>(SubtractionMatrix),
            static_cast<QWidget*>(WeeksLabel), static_cast<QWidget*>(KnownLabel), static_cast<QWidget*>(MatrixLegend) })
        w->hide();
}
