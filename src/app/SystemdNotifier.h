#pragma once

#include <QObject>

class QTimer;

// Talks to systemd when the program runs as a service with Type=notify: says when it is ready
// and pings the watchdog from the user-interface thread, so a thread that stops turning its
// event loop gets the program restarted. Does nothing when systemd did not start the program
// (no NOTIFY_SOCKET).
class SystemdNotifier : public QObject {
    Q_OBJECT
public:
    explicit SystemdNotifier(QObject* parent = nullptr);
    // The first window is up. Only the first call is passed on; the first widget shown calls it.
    void Ready();
    // Half the watchdog interval systemd asked for, in ms; 0 without a watchdog.
    int PingIntervalMs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Ping();

    QTimer* mPing = nullptr;
    bool mReady = false;
};
