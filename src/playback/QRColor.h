#pragma once

#include "base/Outcome.h"
#include <QString>
#include <QtGlobal>

#include <optional>

// The colour cells of a marketing segment hold the service's text for a colour. Accepted forms:
// "#RRGGBB", "RRGGBB" (six hex digits), "&hRRGGBB" and "0xRRGGBB" (one to six hex digits, any
// letter case), and a decimal integer from 0 to 16777215. Surrounding spaces are ignored.
namespace QRColor {
inline constexpr quint32 DefaultFore = 0x000000;
inline constexpr quint32 DefaultBack = 0xFFFFFF;

// 0xRRGGBB, or a failure for a text of no accepted form.
Outcome<quint32> Parse(const QString& cell);

struct Pair {
    quint32 fore = DefaultFore;
    quint32 back = DefaultBack;
};
// Both cells converted; if either is unreadable both fall back to black on white, so a code
// is never drawn in a colour next to an unknown one (white on white would not scan).
Pair ParsePair(const QString& foreCell, const QString& backCell);
} // namespace QRColor
