#pragma once

#include <QString>
#include <QStringList>

// Error lines for the system log (syslog at error level).
namespace SystemLog {
void error(const QString& line);

// Test seam: while capturing, lines are kept here instead of going to the system log.
void SetCapture(bool on);
QStringList Captured();
void ClearCaptured();
} // namespace SystemLog
