#include "app/SystemdNotifier.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <systemd/sd-daemon.h>

SystemdNotifier::SystemdNotifier(QObject* parent) : QObject(parent) {
    if (!qEnvironmentVariableIsSet("NOTIFY_SOCKET"))
        return;
    // Ready once something is on the screen (the first window, or an alert that ends start-up).
    QCoreApplication::instance()->installEventFilter(this);
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) <= 0 || usec == 0)
        return;
    // On the event loop on purpose: a blocked user-interface thread stops the pings.
    mPing = new QTimer(this);
    mPing->setInterval(int(std::max<uint64_t>(usec / 2000, 1)));
    connect(mPing, &QTimer::timeout, this, &SystemdNotifier::Ping);
    mPing->start();
}

void SystemdNotifier::Ready() {
    if (mReady)
        return;
    mReady = true;
    QCoreApplication::instance()->removeEventFilter(this);
    sd_notify(0, "READY=1");
}

bool SystemdNotifier::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType())
        Ready();
    return QObject::eventFilter(watched, event);
}

int SystemdNotifier::PingIntervalMs() const {
    return mPing ? mPing->interval() : 0;
}

void SystemdNotifier::Ping() {
    sd_notify(0, "WATCHDOG=1");
}
