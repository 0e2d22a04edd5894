/*
 * Holds the program's version numbers and texts as constants.
 */
#pragma once

#include <QString>

// The program's version data.
namespace Version {
inline constexpr int Major = 2;
inline constexpr int Minor = 2;
inline constexpr int Bug = 0;
inline constexpr int Build = 300;
// Written out by hand rather than built from Major, Minor and Bug, so change them together.
inline const QString ShortVersion = QStringLiteral("2.2.0");
// "2.2.0 build 300"
inline QString Text() {
    return ShortVersion + QStringLiteral(" build ") + QString::number(Build);
}
inline const QString Copyright = QStringLiteral("Copyright © 2026 Brenlow. All rights reserved.");
} // namespace Version
