/*
 * Probes files in batches: Start queues a batch, and Next takes its files one at a time. For each
 * file, Next adds a result marked unplayable and arms the deadline, then queues Probe on the
 * worker in the probe's thread with a new serial. The worker's Done comes back queued, and only
 * the answer for the current serial counts. Settle fills in the last result, either from that
 * answer or from the deadline, and schedules Next. Once every path of a batch has a result,
 * Finished goes out and the next batch starts.
 */
#include "playback/MovieProbe.h"

#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <utility>

namespace {
// Lives in the probe's thread: opens one file at a time and says what the player found.
class ProbeWorker : public QObject {
    Q_OBJECT
public:
    void Probe(int serial, const QString& path) {
        // A player still open from a file whose answer was given up is let go before the next one
        // is made.
        Drop();
        mSerial = serial;
        // The disk is looked at here, not on the window's thread: a hung network share blocks.
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            emit Done(serial, false,
                      info.exists() ? QStringLiteral("it cannot be read")
                                    : QStringLiteral("it is no longer there"));
            return;
        }
        if (info.size() == 0) {
            emit Done(serial, false, QStringLiteral("the file is empty"));
            return;
        }
        mPlayer = new QMediaPlayer(this);
        // A sink of its own: the player decodes the first frame into it, as playback's do.
        mPlayer->setVideoSink(new QVideoSink(mPlayer));
        connect(mPlayer, &QMediaPlayer::mediaStatusChanged, this, &ProbeWorker::OnStatus);
        connect(mPlayer, &QMediaPlayer::errorOccurred, this, &ProbeWorker::OnError);
        mPlayer->setSource(QUrl::fromLocalFile(path));
        // A status or error signal raised inside setSource runs Answer at once, which drops the
        // player and leaves mPlayer null.
        if (mPlayer)
            mPlayer->pause();
    }

signals:
    void Done(int serial, bool playable, const QString& reason);

private:
    void OnStatus() {
        if (!mPlayer)
            return;
        switch (mPlayer->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            // Loaded or buffered with neither a picture nor sound counts as unplayable, with a
            // reason of its own.
            if (mPlayer->hasVideo() || mPlayer->hasAudio())
                Answer(true, QString());
            else
                Answer(false, QStringLiteral("it holds no picture or sound"));
            break;
        case QMediaPlayer::InvalidMedia:
            // Routed through OnError so the reason carries the player's error text.
            OnError();
            break;
        default:
            break;
        }
    }
    void OnError() {
        // Both InvalidMedia and errorOccurred can arrive for one file; after the first answer Drop
        // has nulled mPlayer, so each file gets one Done.
        if (!mPlayer)
            return;
        const QString reason = mPlayer->errorString();
        Answer(false, reason.isEmpty() ? QStringLiteral("the player cannot open it")
                                       : QStringLiteral("the player cannot open it (") + reason +
                                             QLatin1Char(')'));
    }
    void Answer(bool playable, const QString& reason) {
        emit Done(mSerial, playable, reason);
        Drop();
    }
    void Drop() {
        if (!mPlayer)
            return;
        // Disconnecting first keeps a late status or error from this player from answering again.
        mPlayer->disconnect(this);
        // Not inside the player's own signal; closing it may take this thread a second.
        mPlayer->deleteLater();
        mPlayer = nullptr;
    }

    QMediaPlayer* mPlayer = nullptr;
    // Copied into Done, so the probe can tell this file's answer from a given-up one's.
    int mSerial = 0;
};
} // namespace

MovieProbe::MovieProbe(QObject* parent)
    : QObject(parent), mThread(new QThread(this)), mWorker(new ProbeWorker),
      mDeadline(new QTimer(this)) {
    setObjectName(QStringLiteral("MovieProbe"));
    mThread->setObjectName(QStringLiteral("MovieProbe"));
    mWorker->moveToThread(mThread);
    // The worker has no parent so it can move threads, and its deletion is left to the thread's
    // end.
    connect(mThread, &QThread::finished, mWorker, &QObject::deleteLater);
    // The worker lives in another thread, so Done arrives queued and OnWorkerDone runs in the
    // probe's thread.
    connect(static_cast<ProbeWorker*>(mWorker), &ProbeWorker::Done, this,
            &MovieProbe::OnWorkerDone);
    mDeadline->setObjectName(QStringLiteral("MovieProbeDeadline"));
    mDeadline->setSingleShot(true);
    mDeadline->setInterval(DeadlineMs);
    connect(mDeadline, &QTimer::timeout, this, &MovieProbe::OnDeadline);
}

MovieProbe::~MovieProbe() {
    if (mThread->isRunning()) {
        mThread->quit();
        mThread->wait();
    } else {
        // A thread that never started never ran the worker, so it is deleted directly.
        delete mWorker;
    }
}

void MovieProbe::Start(const QStringList& paths) {
    mBatches << paths;
    // A batch already under way schedules the next one when it finishes. For Start(a, b) followed
    // by Start(c), only the first call schedules Next.
    if (mBatches.size() == 1)
        QTimer::singleShot(0, this, &MovieProbe::Next);
}

void MovieProbe::Next() {
    if (mWaiting || mBatches.isEmpty())
        return;
    const QStringList& batch = mBatches.first();
    // An empty batch lands here at once and reports an empty Finished.
    if (mResults.size() == batch.size()) {
        // Results are taken and the batch removed before Finished, so IsBusy in a slot counts only
        // the batches left.
        const QList<Result> results = std::exchange(mResults, {});
        mBatches.removeFirst();
        if (!mBatches.isEmpty())
            QTimer::singleShot(0, this, &MovieProbe::Next);
        emit Finished(results);
        return;
    }
    const QString path = batch.at(mResults.size());
    // Placeholder filled by Settle. With three paths and one result, this takes path index 1.
    mResults << Result{path, false, QString()};
    if (!mThread->isRunning())
        mThread->start();
    mWaiting = true;
    mDeadline->start();
    QMetaObject::invokeMethod(
        mWorker,
        [worker = static_cast<ProbeWorker*>(mWorker), serial = ++mSerial, path] {
            worker->Probe(serial, path);
        },
        Qt::QueuedConnection);
}

void MovieProbe::OnWorkerDone(int serial, bool playable, const QString& reason) {
    if (serial == mSerial && mWaiting)
        Settle(playable, reason);
}

void MovieProbe::OnDeadline() {
    if (mWaiting)
        Settle(false, QStringLiteral("it did not open within %1 seconds").arg(DeadlineMs / 1000));
}

void MovieProbe::Settle(bool playable, const QString& reason) {
    // Stopping the deadline keeps a timeout from settling the next file's result.
    mDeadline->stop();
    mWaiting = false;
    if (!mResults.isEmpty()) {
        mResults.last().playable = playable;
        mResults.last().reason = reason;
    }
    // Next is queued rather than called, so it runs after this answer's handling returns.
    QTimer::singleShot(0, this, &MovieProbe::Next);
}

#include "MovieProbe.moc"
