#include "base/SystemLog.h"

#include <syslog.h>

namespace SystemLog {

static bool gCapture = false;
static QStringList gCaptured;

void error(const QString& line) {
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
