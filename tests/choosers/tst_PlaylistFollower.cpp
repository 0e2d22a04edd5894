#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "choosers/CloudPlaylists.h"
#include "choosers/PlaylistFollower.h"
#include "playback/ContentCache.h"
#include "support/DemoService.h"
#include "support/TestPrefs.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// A screen following a cloud playlist of the stand-in: changes arrive with their videos
// downloaded first, the service saying no ends the following, an outage only waits longer.
class PlaylistFollowerTest : public QObject {
    Q_OBJECT

    DemoService mService;
    QString mToken;
    static constexpr qint64 kBaseMs = 300;

    static QString educationRow(const QString& slug, const QString& title) {
        return QStringLiteral("1\t") + slug + QStringLiteral("\t\t") + title +
               QStringLiteral("\t100\t\t\t\t\t\t\t");
    }

    DemoService::Reply send(const QByteArray& method, const QString& path,
                            const QByteArray& body = {}) {
        return mService.request(
            method, path, body,
            {{"Accept", "application/json"}, {"Authorization", "Bearer " + mToken.toUtf8()}});
    }
    // The stand-in's playlist 5001 of practice 101 as the manager reads it.
    CloudPlaylists::Playlist stored() {
        const auto read =
            CloudPlaylists::ReadPlaylists(send("GET", "/api/user-playlist/practice/101").body);
        for (const CloudPlaylists::Playlist& playlist : read.ValueOr({}))
            if (playlist.id == u"5001")
                return playlist;
        return {};
    }
    FollowedPlaylist followed() {
        const CloudPlaylists::Playlist playlist = stored();
        return {playlist.id, QJsonValue(101), playlist.name, playlist.content};
    }

private slots:
    void initTestCase() {
        // A failed download is tried again after 300 ms instead of 30 s (read once).
        qputenv("REELMONT_DOWNLOAD_RETRY_MS", "300");
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        SystemLog::SetCapture(true);
    }

    void init() {
        QString refresh;
        QVERIFY(mService.reset());
        QVERIFY(mService.signIn(&mToken, &refresh));
        Prefs& prefs = TestPrefs::Fresh();
        prefs.Set(PrefKey::AccessToken, mToken);
        prefs.Set(PrefKey::UserId, QStringLiteral("17"));
        SystemLog::ClearCaptured();
    }

    // The new content's service video is downloaded before the content is handed over; the
    // change is logged with what was added and removed, and kept as the last copy.
    void aChangeArrivesWithItsVideosDownloaded() {
        const QString folder = ContentCache::DefaultFolder();
        const QString video =
            ContentCache::FilePath(folder, QStringLiteral("root-canal-treatment"));
        QFile::remove(video);
        PlaylistFollower follower(mService.context(), kBaseMs);
        const FollowedPlaylist start = followed();
        QVERIFY(start.content.contains(u'\t'));
        follower.Follow(start);
        QVERIFY(follower.IsFollowing());
        QCOMPARE(
            FollowedPlaylist::FromPref(TestPrefs::Store().Get(PrefKey::FollowPlaylist)).playlistId,
            QStringLiteral("5001"));

        // One row stays, one goes, one comes.
        const QString kept = start.content.section(u'\n', 0, 0);
        const QString next =
            kept + u'\n' + educationRow("root-canal-treatment", "Root Canal Treatment");
        QCOMPARE(send("PUT", "/api/user-playlist/5001", CloudPlaylists::UpdateBody(next)).status,
                 200);
        bool videoWasIn = false;
        connect(&follower, &PlaylistFollower::ContentArrived, this,
                [&] { videoWasIn = QFile::exists(video); });
        QSignalSpy arrived(&follower, &PlaylistFollower::ContentArrived);
        QVERIFY(arrived.wait(20000));
        QVERIFY(videoWasIn);
        QCOMPARE(arrived.first().at(0).toString(), next);
        QCOMPARE(arrived.first().at(1).toStringList(), QStringList{"Root Canal Treatment"});
        QVERIFY(!arrived.first().at(2).toStringList().isEmpty());
        QVERIFY(!arrived.first().at(2).toStringList().contains("Root Canal Treatment"));
        QCOMPARE(follower.Followed().content, next);
        QCOMPARE(
            FollowedPlaylist::FromPref(TestPrefs::Store().Get(PrefKey::FollowPlaylist)).content,
            next);
        const QStringList log =
            SystemLog::Captured().filter(QStringLiteral("changed on the service"));
        QCOMPARE(log.size(), 1);
        QVERIFY(log.first().contains(QStringLiteral("Added: Root Canal Treatment.")));

        // Nothing changed since: later checks hand nothing over.
        const qsizetype checks = mService.requestedPaths("/api/user-playlist/practice/101").size();
        QTRY_VERIFY_WITH_TIMEOUT(
            mService.requestedPaths("/api/user-playlist/practice/101").size() >= checks + 2, 5000);
        QCOMPARE(arrived.size(), 1);
    }

    // A video the asset host will not give does not hold the new programme back: it is handed
    // over once every download has ended, and the missing video arrives with a retry.
    void aVideoThatFailsDoesNotHoldTheChangeBack() {
        const QString folder = ContentCache::DefaultFolder();
        const QString good = ContentCache::FilePath(folder, QStringLiteral("root-canal-treatment"));
        const QString bad = ContentCache::FilePath(folder, QStringLiteral("gum-disease-health"));
        QFile::remove(good);
        QFile::remove(bad);
        const QString asset = QStringLiteral("/zunotv/education/1080p/gum-disease-health.mp4");
        QVERIFY(
            mService.setOverride("GET", asset, 404, "<Error><Code>BlobNotFound</Code></Error>"));
        PlaylistFollower follower(mService.context(), kBaseMs);
        follower.Follow(followed());
        const QString next = educationRow("root-canal-treatment", "Root Canal Treatment") + u'\n' +
                             educationRow("gum-disease-health", "Gum Disease");
        QCOMPARE(send("PUT", "/api/user-playlist/5001", CloudPlaylists::UpdateBody(next)).status,
                 200);
        bool goodWasIn = false;
        bool badWasIn = true;
        connect(&follower, &PlaylistFollower::ContentArrived, this, [&] {
            goodWasIn = QFile::exists(good);
            badWasIn = QFile::exists(bad);
        });
        QSignalSpy arrived(&follower, &PlaylistFollower::ContentArrived);
        QVERIFY(arrived.wait(20000));
        QVERIFY(goodWasIn);
        QVERIFY(!badWasIn);
        QCOMPARE(SystemLog::Captured()
                     .filter("tried again in the background: gum-disease-health")
                     .size(),
                 1);
        QVERIFY(mService.setOverride("GET", asset, -1));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bad), 15000);
        QCOMPARE(arrived.size(), 1);
    }

    // What the service says ends the following; the last copy stays in place (nothing is handed
    // over) and the reason is told.
    void theServiceSayingNoStopsFollowing_data() {
        QTest::addColumn<int>("status"); // 0: the playlist deleted
        QTest::addColumn<QString>("reason");
        QTest::newRow("deleted") << 0 << "deleted";
        QTest::newRow("signed out") << 401 << "signed out";
        QTest::newRow("practice no longer the account's") << 403 << "no longer part";
        QTest::newRow("practice gone") << 404 << "no longer part";
    }
    void theServiceSayingNoStopsFollowing() {
        QFETCH(int, status);
        QFETCH(QString, reason);
        PlaylistFollower follower(mService.context(), kBaseMs);
        follower.Follow(followed());
        if (status == 0)
            QCOMPARE(send("DELETE", "/api/user-playlist/5001").status, 200);
        else
            QVERIFY(mService.setOverride("GET", "/api/user-playlist/practice/101", status, "{}"));
        QSignalSpy stopped(&follower, &PlaylistFollower::Stopped);
        QSignalSpy arrived(&follower, &PlaylistFollower::ContentArrived);
        QVERIFY(stopped.wait(10000));
        QCOMPARE(stopped.first().at(0).toString(), QStringLiteral("Waiting Room - Weekdays"));
        QVERIFY2(stopped.first().at(1).toString().contains(reason),
                 qPrintable(stopped.first().at(1).toString()));
        QVERIFY(!follower.IsFollowing());
        QVERIFY(TestPrefs::Store().Get(PrefKey::FollowPlaylist).isNull());
        QCOMPARE(arrived.size(), 0);
        // Nothing more is asked.
        const qsizetype checks = mService.requestedPaths("/api/user-playlist/practice/").size();
        QTest::qWait(int(3 * kBaseMs));
        QCOMPARE(mService.requestedPaths("/api/user-playlist/practice/").size(), checks);
    }

    // No service (an error page, a dropped connection): following goes on, waiting longer each
    // time; once the service answers, the next change arrives.
    void anOutageKeepsFollowingAndItResumes_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("error page") << false;
        QTest::newRow("no answer") << true;
    }
    void anOutageKeepsFollowingAndItResumes() {
        QFETCH(bool, drop);
        PlaylistFollower follower(mService.context(), kBaseMs);
        const FollowedPlaylist start = followed();
        follower.Follow(start);
        const QString path = QStringLiteral("/api/user-playlist/practice/101");
        QVERIFY(mService.setOverride("GET", path, drop ? -1 : 503, "<html>proxy</html>", 0, drop));
        QSignalSpy stopped(&follower, &PlaylistFollower::Stopped);
        QTRY_VERIFY_WITH_TIMEOUT(follower.Schedule().Failures() >= 2, 10000);
        QVERIFY(follower.Schedule().PlainWaitMs() >= 4 * kBaseMs);
        QVERIFY(follower.IsFollowing());
        QCOMPARE(SystemLog::Captured().filter("could not be reached").size(), 1);
        // The service back: a later rule that only passes the request on.
        QVERIFY(mService.setOverride("GET", path, -1));

        const QString next = start.content.section(u'\n', 0, 0);
        QCOMPARE(send("PUT", "/api/user-playlist/5001", CloudPlaylists::UpdateBody(next)).status,
                 200);
        QSignalSpy arrived(&follower, &PlaylistFollower::ContentArrived);
        QVERIFY(arrived.wait(20000));
        QCOMPARE(arrived.first().at(0).toString(), next);
        QCOMPARE(follower.Schedule().Failures(), 0);
        QCOMPARE(stopped.size(), 0);
    }

    // A following kept in the preferences goes on after a restart; nothing is asked without one.
    void resumesFromThePreferencesOnly() {
        {
            PlaylistFollower idle(mService.context(), kBaseMs);
            idle.Resume();
            QVERIFY(!idle.IsFollowing());
        }
        QTest::qWait(int(2 * kBaseMs));
        QCOMPARE(mService.requestedPaths("/api/user-playlist/").size(), 0);

        // Kept in the preferences file across a restart of the program.
        Prefs& prefs = TestPrefs::Fresh();
        prefs.Load();
        prefs.Set(PrefKey::AccessToken, mToken);
        prefs.Set(PrefKey::FollowPlaylist, followed().ToPref());
        QVERIFY(prefs.Save());
        TestPrefs::Fresh().Load();
        const FollowedPlaylist read =
            FollowedPlaylist::FromPref(TestPrefs::Store().Get(PrefKey::FollowPlaylist));
        QCOMPARE(read.playlistId, QStringLiteral("5001"));
        QCOMPARE(read.practiceId, QJsonValue(101));
        QCOMPARE(read.content, followed().content);
        const qsizetype asked = mService.requestedPaths("/api/user-playlist/practice/101").size();
        PlaylistFollower follower(mService.context(), kBaseMs);
        follower.Resume();
        QVERIFY(follower.IsFollowing());
        QCOMPARE(follower.Followed().name, QStringLiteral("Waiting Room - Weekdays"));
        QTRY_VERIFY_WITH_TIMEOUT(
            mService.requestedPaths("/api/user-playlist/practice/101").size() >= asked + 2, 5000);
    }

    void differenceNamesRowsByTitle() {
        QStringList added, removed;
        const QString a = educationRow("a", "Alpha"), b = educationRow("b", "Beta"),
                      c = educationRow("c", "");
        PlaylistFollower::Difference(a + u'\n' + b + u'\n' + b, b + u'\n' + c + u'\n', &added,
                                     &removed);
        QCOMPARE(added, QStringList{"c"});
        QCOMPARE(removed, QStringList({"Alpha", "Beta"}));
    }
};

QTEST_GUILESS_MAIN(PlaylistFollowerTest)
#include "tst_PlaylistFollower.moc"
