#pragma once

#include <QString>
#include <exception>

// An error inside a player's status tick: skips the rest of the tick and is logged.
class PlaybackError : public std::exception {
public:
    enum Number { NotAFileLocation = 1 };

    PlaybackError(const QString& message, int number) : mMessage(message), mNumber(number) {}
    const char* what() const noexcept override { return "playback error"; }
    QString Message() const { return mMessage; }
    int Number() const { return mNumber; }

    // The system-log line of a failed tick: message, ". Error Code: ", number.
    static QString LogLine(const QString& message, int number) {
        return message + QStringLiteral(". Error Code: ") + QString::number(number);
    }

private:
    QString mMessage;
    int mNumber;
};
