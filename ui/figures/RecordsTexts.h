#pragma once

// The records' words and figures as the records window shows them, for the window and for the
// report printed from it alike.

#include "engine/base/Format.h"
#include "engine/base/Notation.h"
#include "engine/base/Platform.h"
#include "engine/records/Figures.h"
#include "engine/records/Records.h"
#include "ui/platform/GuiPlatform.h"

#include <QString>
#include <QStringList>

// The columns of a class, a row per pupil.
inline const NotationText kPupilColumns[] = { kPupilNameColumn, { "かいすう", "回数" }, { "もんだい", "問題" },
    { "さいごの きろく", "最後の記録" }, { "せいかいりつ", "正答率" }, { "かわりかた", "変化" },
    { "まんなかの じかん", "中央値（秒）" }, { "よく まちがえる もんだい", "よくまちがえる問題" }, { "めも", "備考" },
    { "すらすらスコア", "すらすらスコア" } };
// kScore, the practice's fluency score and its change since the week before, shows only where the
// teacher offers the practice; the window shows it before kMissed.
enum PupilColumn { kName, kRuns, kProblems, kLastRun, kPercent, kTrend, kMedian, kMissed, kPupilNote, kScore };
inline const NotationText kAddition { "たしざん", "足し算" };
inline const NotationText kSubtraction { "ひきざん", "引き算" };
inline const NotationText kPercentSeries { "1かいで せいかい（%）", "1回で正解（%）" };
inline const NotationText kMedianSeries { "まんなかの じかん（びょう）", "中央値（秒）" };

// "2024/03/09 14:05"
inline QString MinuteText(const LocalDateTime& w)
{
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(w.year)
        .arg(w.month, 2, 10, QChar('0'))
        .arg(w.day, 2, 10, QChar('0'))
        .arg(w.hour, 2, 10, QChar('0'))
        .arg(w.minute, 2, 10, QChar('0'));
}

// The figures of runs under kRunColumns (engine/Records.h) 1 to 5: problems, first try, percent, median, total.
inline QStringList FigureTexts(const RunSummary& s)
{
    const std::string separator = System().DecimalSeparator();
    return { QString::number(s.answered), QString::number(s.firstTry), FromStd(PercentText(s)),
        FromStd(MedianText(s, separator)), FromStd(TotalText(s, separator)) };
}
