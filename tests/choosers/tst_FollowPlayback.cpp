#include "CloudFixture.h"
#include "support/Clips.h"
#include "support/CounterScreen.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"

#include "choosers/CloudPlaylists.h"
#include "choosers/PlaylistFollower.h"
#include "playback/ContentCache.h"
#include "playback/PlaybackTiming.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace CloudFixture;

// A screen that follows a cloud playlist, playing: a change made on the service reaches the
// screen at a change of segment, its service video downloaded first, with no black and nothing
// opened over the picture.
class TestFollowPlayback : public QObject {
    Q_OBJECT
    Fixture f;
    QStringList mShown;
    QMetaObject::Connection mShownConnection;
    static constexpr int kIntervalMs = 400;

    struct Sample {
        qint64 ms;
        CounterScreen::Seen seen;
    };
    QList<Sample> mSamples;
    QTimer mSampler;
    QElapsedTimer mClock;

    static QString fileRow(const QString& file) {
        return QStringLiteral("0\t") + QUrl::fromLocalFile(file).toString() +
               QStringLiteral("\t\tclip\t100\t0\t0\t0\t0\t\t\t");
    }
    int put(const QString& content) {
        return f.service
            .request(
                "PUT", "/api/user-playlist/5001", CloudPlaylists::UpdateBody(content),
                {{"Accept", "application/json"}, {"Authorization", "Bearer " + f.token.toUtf8()}})
            .status;
    }
    // The first sample from `from` on that shows `colour`; -1 when none.
    qsizetype firstSeen(int colour, qsizetype from = 0) const {
        for (qsizetype i = from; i < mSamples.size(); ++i)
            if (mSamples[i].seen.colour == colour)
                return i;
        return -1;
    }

private slots:
    void initTestCase() {
        qputenv("REELMONT_FOLLOW_INTERVAL_MS", QByteArray::number(kIntervalMs));
        QVERIFY2(f.start(), qPrintable(f.service.errorString()));
        mSampler.setTimerType(Qt::PreciseTimer);
        mSampler.setInterval(1);
        connect(&mSampler, &QTimer::timeout, this, [this] {
            mSamples.append({mClock.elapsed(), CounterScreen::ReadScreen()});
        });
    }
    void init() {
        // A segment lasts as long as its 1 s clip, not the 10 s a short movie otherwise holds.
        PlaybackTiming::SetGiveUpMs(300);
        QVERIFY(f.begin());
        mShown.clear();
        mShownConnection =
            MessageBox::OnShown(this, [this](const QString& text) { mShown << text; });
    }
    void cleanup() {
        disconnect(mShownConnection);
        mSampler.stop();
        if (MainWindow* main = OpenWindow<MainWindow>())
            main->ClosePlayback();
        QTRY_VERIFY(!OpenPlayback() || !OpenPlayback()->isVisible());
        f.end();
        PlaybackTiming::SetGiveUpMs(10000);
    }

    void aChangeReachesTheScreenAtASegmentBoundary() {
        REELMONT_SKIP_UNDER_SANITIZERS("reads 30 fps clips off the screen");
        const QString before =
            fileRow(Clips::Counter(1, 0)) + u'\n' + fileRow(Clips::Counter(1, 1));
        QCOMPARE(put(before), 200);
        Manager m(f.openManager(QString()));
        QVERIFY(m.w);
        QVERIFY(QTest::qWaitFor([&] { return m.ready(); }, 10000));
        m.select(0);
        QTest::mouseClick(child<QPushButton>(m.w, "FollowButton"), Qt::LeftButton);
        MainWindow* main = f.mainWindow();
        QTRY_COMPARE(main->Document()->PlaylistText(), before);
        QVERIFY(main->Follower()->IsFollowing());

        QTest::mouseClick(main->findChild<QWidget*>("newPlayButton"), Qt::LeftButton, {},
                          QPoint(5, 5));
        QPointer<BackdropWindow> playback = OpenPlayback();
        QVERIFY(playback && playback->isVisible());
        // The steps: row and time.
        QList<QPair<int, qint64>> steps;
        connect(playback, &BackdropWindow::SegmentStarted, this,
                [&steps, this](int row, PlayerContainer*) {
                    steps.append({row, mClock.elapsed()});
                });
        mSamples.clear();
        mClock.start();
        mSampler.start();
        QTRY_VERIFY_WITH_TIMEOUT(firstSeen(1) >= 0, 20000);

        // The new programme: another clip, then a service video not yet on this computer.
        const QString slug = QStringLiteral("root-canal-treatment");
        const QString video = ContentCache::FilePath(ContentCache::DefaultFolder(), slug);
        QFile::remove(video);
        const QString after = fileRow(Clips::Counter(1, 2)) + QStringLiteral("\n1\t") + slug +
                              QStringLiteral("\t\tRoot Canal Treatment\t100\t\t\t\t\t\t\t");
        // The stand-in makes its clips on first use: made before the clock starts.
        const DemoService::Reply token = f.service.request(
            "GET", "/api/sas-token", {}, {{"Authorization", "Bearer " + f.token.toUtf8()}});
        QCOMPARE(token.status, 200);
        QCOMPARE(f.service
                     .request("GET", "/zunotv/education/1080p/" + slug + ".mp4" +
                                         QString::fromUtf8(token.body))
                     .status,
                 200);
        bool videoWasIn = false;
        qint64 arrivedAt = -1;
        connect(main->Follower(), &PlaylistFollower::ContentArrived, this, [&] {
            videoWasIn = QFile::exists(video);
            arrivedAt = mClock.elapsed();
        });
        const qint64 changedAt = mClock.elapsed();
        QCOMPARE(put(after), 200);
        QTRY_VERIFY_WITH_TIMEOUT(firstSeen(2) >= 0, 30000);
        const qsizetype arrived = firstSeen(2);
        const qint64 took = mSamples[arrived].ms - changedAt;
        qInfo("change on the service: its videos in after %lld ms, on the screen after %lld ms",
              arrivedAt - changedAt, took);
        QVERIFY(videoWasIn);
        // Its videos in within about two checks; then the first change of segment is to the new
        // programme's first row, which the screen shows from its first frame.
        QVERIFY2(arrivedAt >= 0 && arrivedAt - changedAt < 2 * kIntervalMs * 6 / 5 + 3000,
                 qPrintable(QString::number(arrivedAt - changedAt)));
        const auto next = std::find_if(steps.cbegin(), steps.cend(),
                                       [&](const auto& step) { return step.second >= arrivedAt; });
        QVERIFY(next != steps.cend());
        QCOMPARE(next->first, 0);
        QVERIFY(mSamples[arrived].ms >= next->second);
        // Two checks, the download, and the rest of a 1 s segment, with room for a busy machine.
        QVERIFY2(took < 2 * kIntervalMs * 6 / 5 + 1000 + 4000, qPrintable(QString::number(took)));
        // Nothing but the programme's clips from the first picture to the new one: no black.
        QStringList faults;
        qsizetype first = 0;
        while (first < arrived && mSamples[first].seen.colour < 0)
            ++first;
        for (qsizetype i = first; i <= arrived; ++i)
            if (mSamples[i].seen.colour < 0)
                faults << QStringLiteral("%1 at %2 ms")
                              .arg(mSamples[i].seen.colour == -1 ? "black" : "no clip")
                              .arg(mSamples[i].ms);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
        QCOMPARE(mSamples[arrived].seen.frame, 0);
        // The new programme from its first row, then its service video.
        QCOMPARE(playback->Playlist()->RowCount(), 2);
        QCOMPARE(steps.last().first, 0);
        QTRY_VERIFY_WITH_TIMEOUT(playback->ServiceVideoPlayer(), 30000);
        QCOMPARE(steps.last().first, 1);
        mSampler.stop();
        QStringList told;
        for (const auto& [row, at] : steps)
            told << QStringLiteral("%1@%2").arg(row).arg(at);
        qInfo("steps (row@ms): %s; changed at %lld", qPrintable(told.join(u' ')), changedAt);
        QCOMPARE(playback->Problems(), QStringList());
        QCOMPARE(mShown, QStringList());
        QCOMPARE(f.alertTexts(), QStringList());
    }
};

REELMONT_TEST_MAIN(TestFollowPlayback)
#include "tst_FollowPlayback.moc"
