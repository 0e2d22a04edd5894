#pragma once

#include "base/Outcome.h"

#include <QString>

// The failures of a player's status tick: a failed tick skips the rest of the tick and is
// logged, one line a tick.
namespace PlaybackError {

enum Number { NotAFileLocation = 1 };

// The system-log line of a failed tick: message, ". Error Code: ", number.
inline QString LogLine(const QString& message, int number) {
    return message + QStringLiteral(". Error Code: ") + QString::number(number);
}

// A failed tick, its log line as the failure text.
inline Outcome<void> Failed(const QString& message, int number) {
    return Outcome<void>::Failed(LogLine(message, number));
}

} // namespace PlaybackError
