/*
 * Shows the schedule's status line as plain text and redraws it whenever the schedule signals a
 * new line, hiding itself while the line is empty. The first time a line is shown, it registers a
 * callback with ClockSync. That callback logs an error, sets a flag and calls Update again, so
 * every later line carries the clock warning underneath.
 */
#include "editor/OpeningHoursLabel.h"

#include "base/SystemLog.h"
#include "editor/ClockSync.h"
#include "playback/OpeningSchedule.h"

OpeningHoursLabel::OpeningHoursLabel(const OpeningSchedule* schedule, QWidget* parent)
    : QLabel(parent), mSchedule(schedule) {
    setObjectName(QStringLiteral("OpeningHoursLabel"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
    connect(schedule, &OpeningSchedule::StatusLineChanged, this, &OpeningHoursLabel::Update);
    Update();
}

QString OpeningHoursLabel::ClockNotSynchronisedText() {
    return QStringLiteral("The clock is not set automatically; check the time.");
}

void OpeningHoursLabel::Update() {
    const QString line = mSchedule->StatusLine();
    if (line.isEmpty()) {
        hide();
        return;
    }
    // The clock check is registered only once and only after a line exists; without the flag, each
    // status change would register another callback.
    if (!mAskedClock) {
        mAskedClock = true;
        ClockSync::WhenNotSynchronised(this, [this] {
            SystemLog::error(QStringLiteral("The system does not keep the clock in time; the "
                                            "opening hours follow it as it is."));
            mClockNotSynchronised = true;
            Update();
        });
    }
    setText(mClockNotSynchronised ? line + u'\n' + ClockNotSynchronisedText() : line);
    show();
}
