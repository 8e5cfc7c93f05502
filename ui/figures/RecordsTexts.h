#pragma once

// The records' words and figures as the records window shows them, for the window and for the
// report printed from it alike.

#include "engine/base/Format.h"
#include "engine/base/Platform.h"
#include "engine/records/DeskWords.h"
#include "engine/records/Figures.h"
#include "engine/records/Records.h"
#include "ui/platform/GuiPlatform.h"

#include <QString>
#include <QStringList>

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

// The figures of runs under kRunColumns (engine/records/DeskWords.h) 1 to 5: problems, first try, percent, median,
// total.
inline QStringList FigureTexts(const RunSummary& s)
{
    const std::string separator = System().DecimalSeparator();
    return { QString::number(s.answered), QString::number(s.firstTry), FromStd(PercentText(s)),
        FromStd(MedianText(s, separator)), FromStd(TotalText(s, separator)) };
}
