#pragma once

#include "base/VersionInfo.h" // generated from CMakeLists.txt

#include <QString>

// The program's version data. The numbers are written once, in CMakeLists.txt.
namespace Version {
inline constexpr int Major = REELMONT_VERSION_MAJOR;
inline constexpr int Minor = REELMONT_VERSION_MINOR;
inline constexpr int Bug = REELMONT_VERSION_PATCH;
inline constexpr int Build = REELMONT_BUILD_NUMBER;
inline const QString ShortVersion = QStringLiteral(REELMONT_VERSION_TEXT);
// "2.2.0 build 300"
inline QString Text() {
    return ShortVersion + QStringLiteral(" build ") + QString::number(Build);
}
inline const QString Copyright = QStringLiteral("Copyright © 2026 Brenlow. All rights reserved.");
} // namespace Version
