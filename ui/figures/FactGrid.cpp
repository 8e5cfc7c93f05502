#include "ui/figures/FactGrid.h"

#include "engine/base/Format.h"
#include "engine/records/FluencySheet.h"
#include "ui/platform/GuiPlatform.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

QString Seconds(std::int64_t tenths) { return FromStd(FormatTenthsFromMs(tenths * 100, System().DecimalSeparator())); }

QString Names(const std::vector<std::string>& names)
{
    QStringList list;
    for (const std::string& name : names)
        list << FromStd(name);
    return list.join(QStringLiteral("、"));
}

} // namespace

FactGrid::FactGrid(char op, const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_picture(op)
{
    setObjectName(name);
    setFont(ProgramFont(11));
    setMouseTracking(true);
}

void FactGrid::Changed(bool grown)
{
    if (grown)
        updateGeometry();
    update();
}

void FactGrid::SetCells(const std::map<Fact, FactCell>& cells) { Changed(m_picture.SetCells(cells)); }

void FactGrid::SetClassCells(const std::map<Fact, ClassFactCell>& cells) { Changed(m_picture.SetClassCells(cells)); }

void FactGrid::SetFluency(const std::vector<FactProgress>& facts) { Changed(m_picture.SetFluency(facts)); }

void FactGrid::SetClassFluency(const std::vector<ClassFactFluency>& facts, int pupils)
{
    Changed(m_picture.SetClassFluency(facts, pupils));
}

void FactGrid::SetTitle(const QString& title)
{
    m_picture.SetTitle(title);
    update();
}

QString FactGrid::ToolTip(int left, int right) const
{
    const QString problem = FromStd(FactText({ m_picture.Op(), left, right }));
    if (m_picture.OfFluency())
        return problem + FluencyToolTip(left, right);
    if (m_picture.OfClass()) {
        const ClassFactCell* cell = m_picture.ClassCell(left, right);
        if (cell == nullptr)
            return problem + QStringLiteral("：まだだれにも出ていません");
        if (cell->Count() == 0)
            return problem + QStringLiteral("：出た %1 人はみな1回で正解").arg(cell->asked);
        QString text = problem + QStringLiteral("：出た %1 人のうち %2 人").arg(cell->asked).arg(cell->Count());
        if (!cell->missed.empty())
            text += QStringLiteral("\nまちがえた：") + Names(cell->missed);
        if (!cell->slow.empty())
            text += QStringLiteral("\n時間がかかった：") + Names(cell->slow);
        return text;
    }
    const FactCell* cell = m_picture.Cell(left, right);
    if (cell == nullptr)
        return problem + QStringLiteral("：まだ出ていません");
    const int firstTry = cell->asked - cell->missed;
    return problem
        + QStringLiteral(
            "：%1 回（1回で正解 %2、うち時間がかかった %3、まちがえた %4）\n平均 %5 秒、いちばん長い %6 秒")
              .arg(cell->asked)
              .arg(firstTry)
              .arg(cell->slow)
              .arg(cell->missed)
              .arg(Seconds((cell->totalTenths + cell->asked / 2) / cell->asked))
              .arg(Seconds(cell->longestTenths));
}

QString FactGrid::FluencyToolTip(int left, int right) const
{
    if (m_picture.OfClass()) {
        const ClassFactFluency* cell = m_picture.ClassFluencyCell(left, right);
        if (cell == nullptr)
            return QStringLiteral("：練習する問題にありません");
        return QStringLiteral("：覚えた %1 人、練習中 %2 人、まだ %3 人")
            .arg(cell->known)
            .arg(cell->learning)
            .arg(cell->notYet);
    }
    const FactProgress* cell = m_picture.FluencyCell(left, right);
    if (cell == nullptr)
        return QStringLiteral("：練習する問題にありません");
    if (cell->stage == FactStage::NotYet)
        return QStringLiteral("：まだ出ていません");
    const QString stage = cell->stage == FactStage::Known
        ? QStringLiteral("覚えた（%1 から）").arg(FromStd(ShortDayText(*cell->knownSince)))
        : QStringLiteral("練習中");
    return QStringLiteral("：%1\n%2 回（すらすら %3、時間がかかった %4、まちがえた %5）、次は %6")
        .arg(stage)
        .arg(cell->asked)
        .arg(cell->fluent)
        .arg(cell->slow)
        .arg(cell->missed)
        .arg(FromStd(ShortDayText(cell->due)));
}

QSize FactGrid::sizeHint() const { return m_picture.Size(); }

QRect FactGrid::CellRect(int left, int right) const { return FactGridPicture::CellRect(left, right); }

void FactGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_picture.Paint(painter, palette());
}

bool FactGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const auto cell = m_picture.CellAt(help->pos()))
        QToolTip::showText(
            help->globalPos(), ToolTip(cell->first, cell->second), this, CellRect(cell->first, cell->second));
    else
        QToolTip::hideText();
    return true;
}

namespace TestHooks {
int Extent(const FactGrid& grid) { return grid.m_picture.Extent(); }
QString Mark(const FactGrid& grid, int left, int right)
{
    const auto look = grid.m_picture.LookOf(left, right);
    return look ? look->mark : QString();
}
QColor Colour(const FactGrid& grid, int left, int right)
{
    const auto look = grid.m_picture.LookOf(left, right);
    return look ? look->fill : FactGridPicture::NotAskedColour(grid.palette());
}
}
