/*
 * Sends error lines to syslog, opening the log only once, under a fixed name and with the process
 * id.
 */
#include "app/SystemLog.h"

#include <syslog.h>

namespace SystemLog {
void error(const QString& line) {
    static const bool opened = [] {
        openlog("reelmont", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_ERR, "%s", line.toUtf8().constData());
}
} // namespace SystemLog
