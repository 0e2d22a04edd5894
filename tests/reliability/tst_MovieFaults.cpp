// Broken movie files in a playing programme: each is given up quietly and the programme goes on
// to the next row and round again; the playlist keeps every row.
#include "account/UserAuthenticator.h"
#include "base/Clock.h"
#include "base/ServiceContext.h"
#include "net/ServiceRequest.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/PlaybackTiming.h"
#include "playback/PlayerContainer.h"
#include "playback/VideoOutput.h"
#include "playback/VideoStage.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>
#include <unistd.h>

namespace {

// Counts the queued calls delivered to the interface thread's objects while it is on.
class QueuedCallCounter : public QObject {
public:
    bool on = false;
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (on && event->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The stage shows nothing: black.
bool stageBlack(VideoStage* stage) {
    if (auto* view = qobject_cast<FrameView*>(stage->View()))
        return view->CurrentImage().isNull();
    return !static_cast<QVideoWidget*>(stage->View())->videoSink()->videoFrame().isValid();
}

// The grey of a counter clip's right half (dark on its first frame, light on its thirtieth).
int counterGrey(const QImage& picture) {
    return picture.isNull() ? -1
                            : qGray(picture.pixel(picture.width() * 3 / 4, picture.height() / 2));
}

} // namespace

class MovieFaultsTest : public QObject {
    Q_OBJECT

    struct Step {
        int row;
        double at;
        QPointer<PlayerContainer> player;
    };
    QList<Step> mSteps;
    PlaylistModel mPlaylist;

    static QString fileRow(const QString& file) {
        return QStringLiteral("0\t") + QUrl::fromLocalFile(file).toString() +
               QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t");
    }
    static QString write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    BackdropWindow* play(const QStringList& rows) {
        mPlaylist.LoadPlaylistText(rows.join(QLatin1Char('\n')));
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mContext, mSignIn);
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer* player) {
                    mSteps << Step{row, (Clock::System().MonotonicMs() / 1000.0), player};
                });
        // A row found unplayable while the one before plays is passed over: reached all the same.
        connect(window, &BackdropWindow::SegmentSkipped, this, [this](int row) {
            mSteps << Step{row, (Clock::System().MonotonicMs() / 1000.0), nullptr};
        });
        window->Play(&mPlaylist);
        return window;
    }
    // A movie player for `file`, prepared for `stage` (paused on its first frame).
    static FileContainer* prepared(VideoStage* stage, const QString& file) {
        auto* player = new FileContainer();
        player->setParent(stage->parentWidget());
        player->SetFilePath(QUrl::fromLocalFile(file).toString());
        QSignalSpy ready(player, &MovieContainer::Prepared);
        player->Prepare(stage);
        if (!ready.wait(15000))
            qWarning("not prepared: %s", qPrintable(file));
        return player;
    }

private:
    ServiceContext mContext{{}, TestPrefs::Store()};
    UserAuthenticator mSignIn{mContext}; // never signs in: not offline

private slots:
    void initTestCase() {
        qRegisterMetaType<PlayerContainer*>();
        // No service here: the download step's token request is refused at once, on loopback.
        mContext.settings.serviceHost = QStringLiteral("127.0.0.1:9");
    }
    void cleanup() {
        if (BackdropWindow* window = OpenPlayback())
            window->close();
        QTRY_VERIFY(!OpenPlayback());
        QTRY_COMPARE(PlayerContainer::LiveCount(), 0);
        PlaybackTiming::SetGiveUpMs(10000);
        mSteps.clear();
    }

    void brokenFilesAreGivenUpAndPlaybackGoesOn() {
        AlertCapture alerts;
        PlaybackTiming::SetGiveUpMs(800);
        const QString good = Clips::Make(1);
        QFile source(good);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray movie = source.readAll();
        const QString truncated =
            write(QStringLiteral("truncated.mp4"), movie.left(movie.size() / 3));
        const QString empty = write(QStringLiteral("zero.mp4"), {});
        // A Matroska header in an .mp4: the wrong container for its name, and no movie either.
        const QString wrongContainer =
            write(QStringLiteral("wrong.mp4"),
                  QByteArray::fromHex(
                      "1a45dfa3a34286810142f7810142f2810442f381084282886d6174726f736b61") +
                      QByteArray(4096, 'x'));
        // Unreadable: no permission (root reads it anyway) and a folder by a movie's name.
        const QString noAccess = write(QStringLiteral("locked.mp4"), movie);
        QVERIFY(QFile::setPermissions(noAccess, {}));
        const QString folder = QDir::tempPath() + QStringLiteral("/folder.mp4");
        QVERIFY(QDir().mkpath(folder));
        const QStringList rows{
            fileRow(good),     fileRow(truncated), fileRow(empty), fileRow(wrongContainer),
            fileRow(noAccess), fileRow(folder),    fileRow(good)};
        play(rows);
        // Every row is reached and the programme starts its second round.
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() > rows.size(), 40000);
        for (int i = 0; i <= rows.size(); ++i)
            QCOMPARE(mSteps[i].row, i % rows.size());
        // Nothing asks the waiting room to press OK, and the playlist is as it was.
        QCOMPARE(alerts.alerts(), QStringList());
        QCOMPARE(mPlaylist.PlaylistText(), rows.join(QLatin1Char('\n')));
    }

    // The movie file is deleted while it plays: the programme goes on, and the row that now
    // names nothing is given up on the next round.
    void movieDeletedWhilePlaying() {
        AlertCapture alerts;
        PlaybackTiming::SetGiveUpMs(800);
        const QString doomed = QDir::tempPath() + QStringLiteral("/doomed.mp4");
        QFile::remove(doomed);
        QVERIFY(QFile::copy(Clips::Make(2), doomed));
        const QStringList rows{fileRow(doomed), fileRow(Clips::Make(1))};
        BackdropWindow* window = play(rows);
        QTRY_COMPARE(mSteps.size(), 1);
        auto* player = qobject_cast<FileContainer*>(mSteps[0].player.data());
        QVERIFY(player);
        QTRY_COMPARE_WITH_TIMEOUT(player->MediaPlayer()->playbackState(),
                                  QMediaPlayer::PlayingState, 10000);
        QVERIFY(QFile::remove(doomed));
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 4, 30000);
        QCOMPARE(mSteps[1].row, 1);
        QCOMPARE(mSteps[2].row, 0);
        QCOMPARE(mSteps[3].row, 1);
        QVERIFY(window->isVisible());
        QCOMPARE(alerts.alerts(), QStringList());
        QCOMPARE(mPlaylist.RowCount(), 2);
    }

    // The interface thread stalls while a movie plays on the stage (a broken next file, the web
    // engine starting, a loaded machine): the frames decoded meanwhile do not queue up for it,
    // only the newest waits, so memory does not grow with the stall.
    void stalledInterfaceHoldsOnlyTheNewestFrame() {
        QWidget host;
        host.resize(640, 360);
        host.show();
        auto* stage = new VideoStage(&host, VideoOutput::Chosen());
        stage->setGeometry(host.rect());
        stage->show();
        FileContainer* player = prepared(stage, Clips::Make(8));
        QVERIFY(player->IsPrepared());
        player->GoOnStage();
        QTRY_VERIFY_WITH_TIMEOUT(stage->FramesPresented() >= 10, 10000);
        QueuedCallCounter queued;
        qApp->installEventFilter(&queued);
        const qint64 residentBefore = residentBytes();
        QElapsedTimer stall;
        stall.start();
        while (stall.elapsed() < 2000) {
        }
        const qint64 growth = residentBytes() - residentBefore;
        queued.on = true;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        queued.on = false;
        qInfo("after a 2 s stall: %d queued calls, resident memory %+lld kB", queued.count,
              growth / 1024);
        QVERIFY2(queued.count <= 3, qPrintable(QString::number(queued.count)));
        // And it plays on.
        const int presented = stage->FramesPresented();
        QTRY_VERIFY_WITH_TIMEOUT(stage->FramesPresented() >= presented + 10, 5000);
        player->close();
    }

    // A movie file with sound and no picture plays on a black stage, for its own length, between
    // the rows around it.
    void soundOnlyMoviePlaysOnBlack() {
        AlertCapture alerts;
        PlaybackTiming::SetGiveUpMs(800);
        const QString sound = Clips::SoundOnly(2.5);
        QVERIFY(!sound.isEmpty());
        const QStringList rows{fileRow(Clips::Make(1)), fileRow(sound), fileRow(Clips::Make(1))};
        BackdropWindow* window = play(rows);
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 2, 20000);
        QCOMPARE(mSteps[1].row, 1);
        QVERIFY2(mSteps[1].player, "passed over");
        QVERIFY(window->Stage());
        QVERIFY(stageBlack(window->Stage()));
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 3, 20000);
        const double length = mSteps[2].at - mSteps[1].at;
        QVERIFY2(length > 2.3 && length < 4.5, qPrintable(QString::number(length)));
        QCOMPARE(mSteps[2].row, 2);
        QVERIFY(!stageBlack(window->Stage()));
        QCOMPARE(window->Problems(), QStringList());
        QCOMPARE(alerts.alerts(), QStringList());
    }

    // The movie's header gives half its real length: every frame still plays, and the next row
    // follows the last one, not the header's end.
    void durationHeaderShorterThanTheMovie() {
        PlaybackTiming::SetGiveUpMs(800);
        const QString movie = Clips::ShortDurationHeader(3);
        QVERIFY(!movie.isEmpty());
        play({fileRow(movie), fileRow(Clips::Make(1))});
        QTRY_VERIFY_WITH_TIMEOUT(mSteps.size() >= 2, 20000);
        QCOMPARE(mSteps[1].row, 1);
        const double length = mSteps[1].at - mSteps[0].at;
        QVERIFY2(length > 2.8 && length < 5, qPrintable(QString::number(length)));
    }

    // A stream whose frames carry no times: each is shown as it comes (they come as fast as they
    // are decoded), and the last stays, rather than the first frozen throughout.
    void framesWithoutTimestampsAreShown() {
        QWidget host;
        host.resize(320, 180);
        host.show();
        auto* stage = new VideoStage(&host, VideoOutput::Path::Raster);
        stage->setGeometry(host.rect());
        stage->show();
        const QString movie = Clips::Untimed(1, 0);
        QVERIFY(!movie.isEmpty());
        FileContainer* player = prepared(stage, movie);
        QVERIFY(player->IsPrepared());
        auto* view = qobject_cast<FrameView*>(stage->View());
        player->GoOnStage();
        const int first = counterGrey(view->CurrentImage());
        QVERIFY2(first >= 0 && first < 60, qPrintable(QString::number(first)));
        QTRY_COMPARE_WITH_TIMEOUT(player->MediaPlayer()->mediaStatus(), QMediaPlayer::EndOfMedia,
                                  10000);
        QTRY_VERIFY2(counterGrey(view->CurrentImage()) > 180,
                     qPrintable(QString::number(counterGrey(view->CurrentImage()))));
        player->close();
    }
};

REELMONT_TEST_MAIN(MovieFaultsTest)
#include "tst_MovieFaults.moc"
