#pragma once

#include <QString>

// Error lines for the system log (syslog at error level).
namespace SystemLog {
void error(const QString& line);
}
