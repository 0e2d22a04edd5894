#pragma once

#include <QString>
#include <QStringList>

// Error lines for the system log (syslog at error level). The last lines are also kept in
// memory, each with its time, for the diagnostics a person can copy for support.
namespace SystemLog {
void error(const QString& line);

// How many lines are kept in memory, and how long each may be there.
inline constexpr int KeptLines = 50;
inline constexpr int KeptLineLength = 500;
// The lines kept, oldest first, each as "YYYY-MM-DD hh:mm:ss  line".
QStringList Recent();

// Test seam: while capturing, lines are kept here instead of going to the system log.
void SetCapture(bool on);
QStringList Captured();
void ClearCaptured();
} // namespace SystemLog
