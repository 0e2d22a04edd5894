#include "base/SystemLog.h"

#include "base/Clock.h"
#include "base/OutsideText.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <syslog.h>

namespace SystemLog {

static bool gCapture = false;
static QStringList gCaptured;
// Lines come from worker threads too (downloads, file checks).
Q_CONSTINIT static QMutex gRecentMutex;
static QStringList gRecent;

static void keep(const QString& line) {
    // The time of day is what a reader matches with what happened in the waiting room; the log
    // has no context of its own, so it reads the system's wall clock.
    const QString stamped =
        Clock::System().WallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
        QStringLiteral("  ") + OutsideText::Cut(line, KeptLineLength);
    const QMutexLocker lock(&gRecentMutex);
    gRecent << stamped;
    while (gRecent.size() > KeptLines)
        gRecent.removeFirst();
}

QStringList Recent() {
    const QMutexLocker lock(&gRecentMutex);
    return gRecent;
}

void error(const QString& line) {
    keep(line);
    if (gCapture) {
        gCaptured << line;
        return;
    }
    static const bool opened = [] {
        openlog("reelmont", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_ERR, "%s", line.toUtf8().constData());
}

void SetCapture(bool on) {
    gCapture = on;
}

QStringList Captured() {
    return gCaptured;
}

void ClearCaptured() {
    gCaptured.clear();
}

} // namespace SystemLog
