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
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QDir>
#include <QFile>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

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
};

REELMONT_TEST_MAIN(MovieFaultsTest)
#include "tst_MovieFaults.moc"
