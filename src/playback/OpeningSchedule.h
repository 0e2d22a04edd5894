#pragma once

#include "base/OpeningHours.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimeZone>

class Clock;
class Prefs;
class QTimer;

// Whether the practice is open now, by the opening hours in the preferences, told as it changes.
//
// The wall clock is compared with the hours at every check, on a repeating timer of monotonic
// time: a single timer set for the next change would miss the clock being stepped (a PC that
// boots with a wrong clock and is corrected later) or slewed meanwhile. The hours' text is read
// again at every check, so a change made in the preferences counts at the next one (or at once,
// with Check). A text that cannot be read counts as no hours (always open), logged once.
class OpeningSchedule : public QObject {
    Q_OBJECT
public:
    // One minute, or the milliseconds in REELMONT_TEST_HOURS_CHECK_MS (a test setting, read once
    // per process).
    static int CheckIntervalMs();
    static constexpr int DefaultCheckIntervalMs = 60 * 1000;
    // How long before an opening the content is made ready.
    static constexpr qint64 PrepareLeadMs = 30 * 60 * 1000;

    // Reads `prefs` and the wall clock of `clock` now, then every `checkIntervalMs`. Both outlive
    // this object. `zone`: where the hours' times of day are meant (this computer's).
    OpeningSchedule(const Clock& clock, const Prefs& prefs, int checkIntervalMs,
                    QObject* parent = nullptr, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // As at the last check.
    bool IsOpen() const { return mOpen; }
    bool IsAlwaysOpen() const { return mHours.IsAlwaysOpen(); }
    // "Open now — screen off at 18:00", "Closed — screen on Monday 07:30"; empty when always
    // open.
    QString StatusLine() const { return mStatusLine; }

    // Compares the hours with the wall clock now (the timer's tick).
    void Check();

signals:
    // The practice has opened or closed: the wall clock crossed a boundary (by time, or by being
    // set), or the hours changed.
    void Opened();
    void Closed();
    // StatusLine has changed.
    void StatusLineChanged(const QString& line);
    // Closed, and the next opening is at most PrepareLeadMs away: once per closed period.
    void PrepareDue();

private:
    void ReadHours();

    const Clock& mClock;
    const Prefs& mPrefs;
    QTimeZone mZone;
    QTimer* mTimer;
    // The text the hours were last read from; a refused one is not logged twice.
    QString mText;
    bool mTextRead = false;
    OpeningHours mHours;
    bool mOpen = true;
    bool mPrepareSent = false;
    QString mStatusLine;
};
