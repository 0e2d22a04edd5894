#pragma once

#include <QLabel>

class OpeningSchedule;

// The main window's quiet line about the opening hours: "Open now — screen off at 18:00" or
// "Closed — screen on Monday 07:30", kept current at each check of the schedule, hidden while no
// hours are set. Once hours are set it also asks, once, whether the system keeps the clock in
// time, and says so on a second line when it does not: a schedule on a wrong clock is the
// commonest way such schedules fail.
class OpeningHoursLabel : public QLabel {
    Q_OBJECT
public:
    OpeningHoursLabel(const OpeningSchedule* schedule, QWidget* parent);

    static constexpr int LineHeight = 20;
    static QString ClockNotSynchronisedText();

private:
    void Update();

    const OpeningSchedule* mSchedule;
    bool mAskedClock = false;
    bool mClockNotSynchronised = false;
};
