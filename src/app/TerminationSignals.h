#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a shutdown, a logout, a kill, Ctrl+C in a terminal) into a
// signal on the event loop, so the program can close as it does when asked to quit. The handler
// only writes a byte to a socket pair; one instance per process. Should the loop not end the
// program within DeadlineSeconds of the first signal (a blocked step), it ends without saving.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool IsInstalled() const { return mNotifier != nullptr; }
    static constexpr unsigned DeadlineSeconds = 5;

signals:
    void Received(int signalNumber);

private:
    void ReadPending();
    QSocketNotifier* mNotifier = nullptr;
};
