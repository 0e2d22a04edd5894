/*
 * Reads the hours, compares them with the wall clock on each timer tick, and emits changes. The
 * constructor sets the starting state without emitting anything.
 */
#include "playback/OpeningSchedule.h"

#include "base/Clock.h"
#include "base/Prefs.h"
#include "base/SystemLog.h"

#include <QTimer>

int OpeningSchedule::CheckIntervalMs() {
    // Computed on the first call only, so a later change to the environment variable has no
    // effect.
    static const int ms = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("REELMONT_TEST_HOURS_CHECK_MS", &ok);
        return ok && value > 0 ? value : DefaultCheckIntervalMs;
    }();
    return ms;
}

OpeningSchedule::OpeningSchedule(const Clock& clock, const Prefs& prefs, int checkIntervalMs,
                                 QObject* parent, const QTimeZone& zone)
    : QObject(parent), mClock(clock), mPrefs(prefs), mZone(zone), mTimer(new QTimer(this)) {
    mTimer->setObjectName(QStringLiteral("OpeningHoursTimer"));
    mTimer->setInterval(checkIntervalMs);
    connect(mTimer, &QTimer::timeout, this, &OpeningSchedule::Check);
    ReadHours();
    const QDateTime now = mClock.WallNow();
    mOpen = mHours.IsOpen(now, mZone);
    mStatusLine = mHours.StatusLine(now, mZone);
    mTimer->start();
}

void OpeningSchedule::ReadHours() {
    // No key reads as empty text: both mean always open.
    const QString text = mPrefs.Get(PrefKey::OpeningHours).toString();
    // An unchanged text is not parsed again, so a refused text is logged only once.
    if (mTextRead && text == mText)
        return;
    mTextRead = true;
    mText = text;
    const Outcome<OpeningHours> read = OpeningHours::Parse(text);
    if (read) {
        mHours = read.Value();
        return;
    }
    // Showing the programme is the safer mistake: a screen that stays dark helps nobody.
    mHours = OpeningHours();
    SystemLog::error(QStringLiteral("The opening hours cannot be read, so the screen stays on: ") +
                     read.Error());
}

void OpeningSchedule::Check() {
    ReadHours();
    const QDateTime now = mClock.WallNow();
    const bool open = mHours.IsOpen(now, mZone);
    const QString line = mHours.StatusLine(now, mZone);
    const bool changed = open != mOpen;
    mOpen = open;
    // A PrepareDue is sent once per closed period and armed again only while open.
    if (open)
        mPrepareSent = false;
    if (line != mStatusLine) {
        mStatusLine = line;
        emit StatusLineChanged(line);
    }
    if (changed) {
        if (open)
            emit Opened();
        else
            emit Closed();
    }
    if (mOpen || mPrepareSent)
        return;
    const QDateTime opening = mHours.NextChange(now, mZone);
    // For example, closed with the opening at 07:30, a check at 07:01 is 29 minutes away, within
    // the 30-minute lead, so PrepareDue is sent. An invalid next change sends nothing.
    if (opening.isValid() && now.msecsTo(opening) <= PrepareLeadMs) {
        mPrepareSent = true;
        emit PrepareDue();
    }
}
