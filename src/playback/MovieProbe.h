#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;
class QTimer;

// Whether the movie player can open files and finds a picture or sound in them, before they
// become playlist rows: a file that only looks like a movie would otherwise show black on every
// pass of the loop. Files are opened one at a time by a fresh player that is paused on its first
// frame and then dropped, in a thread of the probe's own: GStreamer holds the thread that closes
// a player of a broken file for about a second, which must not be the window's.
class MovieProbe : public QObject {
    Q_OBJECT
public:
    struct Result {
        QString path;
        bool playable = false;
        // Why it cannot be played (the player's own words where it gave some); empty when it can.
        QString reason;
    };
    // A file that has not opened by then is given up: a movie on a hung network share would
    // otherwise keep the rest waiting.
    static constexpr int DeadlineMs = 10000;

    explicit MovieProbe(QObject* parent = nullptr);
    // Waits for the player of the file under way to close (about a second at most).
    ~MovieProbe() override;

    // Looks at `paths` in turn; Finished follows once, with one result per path in their order.
    // Paths handed in while a look is under way are looked at after it, in a Finished of their
    // own.
    void Start(const QStringList& paths);
    bool IsBusy() const { return !mBatches.isEmpty(); }

signals:
    void Finished(const QList<MovieProbe::Result>& results);

private:
    void Next();
    void OnWorkerDone(int serial, bool playable, const QString& reason);
    void OnDeadline();
    void Settle(bool playable, const QString& reason);

    QList<QStringList> mBatches; // waiting, the first one under way
    QList<Result> mResults;      // of the batch under way
    QThread* mThread;
    QObject* mWorker;
    QTimer* mDeadline;
    // The file under way; an answer for another (one given up) is dropped.
    int mSerial = 0;
    bool mWaiting = false;
};
