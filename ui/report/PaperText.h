#pragma once

// The report's fonts. A page is laid out in points (1/72 inch), whatever the device's
// resolution; a font's pixel size counts in points too, since the painter's scale applies to text as
// to lines.

#include "ui/platform/GuiPlatform.h"

#include <QFont>
#include <QString>

inline QFont PaperFont(int points, bool bold = false)
{
    QFont font = ProgramFont(points);
    font.setBold(bold);
    return font;
}
