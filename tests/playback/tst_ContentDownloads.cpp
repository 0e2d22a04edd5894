/*
 * Exercises ContentDownloads end to end against a DemoService served over HTTPS, using playlists
 * built with PlaylistModel and a fresh temporary folder for each test. Each test builds a playlist
 * and calls Start through run(), which waits for Ready after the token answer. It then polls the
 * started, finished, ended and failed counts until the downloads settle. Assertions read the
 * service's request log to see which token and asset paths were asked for, and read the folder to
 * see which .mp4 and .part files remain. Per-path overrides on the service shape its replies:
 * status codes, delays, throttled rates, stalls, dropped connections and bodies without a length.
 */
#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "net/ServiceRequest.h"
#include "playback/ContentCache.h"
#include "playback/ContentDownloads.h"
#include "playback/GetVideoFiles.h"
#include "playlist/PlaylistModel.h"
#include "support/DemoService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The download step against the stand-in over HTTPS: which files are fetched from where, the
// cache rules, failures, and what stays on disk.
class ContentDownloadsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // Access token from the latest signIn. It is stored under PrefKey::AccessToken, and
    // tokenRequests expects every token request to carry it as a Bearer header.
    QString mAccess;
    // init replaces it before each test, which destroys the previous QTemporaryDir and so removes
    // the previous test's files.
    std::unique_ptr<QTemporaryDir> mFolder;

    // Paths of all asset requests logged since the last clearLog. The prefix keeps token and
    // sign-in requests out.
    QStringList assetRequests() { return mService.requestedPaths("/zunotv/"); }
    // Counts token requests in the log, but returns -1 as soon as one lacks the current Bearer
    // header or the JSON Accept header, so comparing with a positive count checks the headers too.
    // Example: two well-formed requests give 2, while one carrying a stale token gives -1.
    int tokenRequests() {
        int n = 0;
        for (const auto& entry : mService.requestLog()) {
            const QJsonObject e = entry.toObject();
            if (e.value("path").toString() == "/api/sas-token") {
                ++n;
                const QJsonObject headers = e.value("headers").toObject();
                if (headers.value("Authorization").toString() != "Bearer " + mAccess ||
                    headers.value("Accept").toString() != "application/json")
                    return -1;
            }
        }
        return n;
    }
    // In these tests kind 1 is fetched from the education path and kind 3 from the marketing path;
    // kinds 0 and 2 are not fetched. The other segment fields are fixed values the tests never
    // vary.
    static void add(PlaylistModel& playlist, const QString& kind, const QString& source) {
        playlist.AddSegment({kind, source, "", "title", "100"});
    }
    QString path(const QString& name) const { return mFolder->filePath(name); }
    // Partial downloads. The tests expect none once the downloads have ended or StopAll has run.
    QStringList leftovers() const {
        return QDir(mFolder->path()).entryList({"*.part"}, QDir::Files);
    }
    // Starts the step and waits for the token answer.
    void run(ContentDownloads& downloads, const PlaylistModel& playlist, bool wide = false) {
        // The spy is connected before Start, so a Ready emitted during Start is still caught.
        QSignalSpy ready(&downloads, &ContentDownloads::Ready);
        downloads.Start(playlist, mFolder->path(), wide);
        // QVERIFY inside a helper returns only from run, not from the calling test. A timeout is
        // therefore recorded as a failure, but the caller goes on.
        QVERIFY(ready.wait(15000));
    }
    // The size of an asset as the stand-in serves it (asked before any override).
    qint64 clipSize(const QString& assetPath) {
        // Asks for a token directly with the same Bearer header and appends its body to the asset
        // path as the query. Any status other than 200 gives -1.
        const QByteArray token = mService
                                     .request("GET", "/api/sas-token", {},
                                              {{"Authorization", "Bearer " + mAccess.toUtf8()}})
                                     .body;
        const DemoService::Reply r = mService.request("GET", assetPath + QString::fromUtf8(token));
        return r.status == 200 ? r.body.size() : -1;
    }
    // Failures count as ended but not finished, so this holds only if every started download
    // succeeded. It also holds when nothing started.
    static bool allFinished(const ContentDownloads& d) {
        return d.FinishedCount() == d.StartedCount();
    }

private slots:
    // Prefs are made fresh once for the whole run. init still stores a new token before every
    // test.
    void initTestCase() {
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        TestPrefs::Fresh();
        TestPrefs::Store().Set(PrefKey::AccessToken, mAccess);
    }
    void init() {
        QVERIFY(mService.reset());
        // reset() forgets issued tokens.
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, mAccess);
        // Cleared after signIn, so the sign-in request is not in the log that tokenRequests and
        // assetRequests read.
        QVERIFY(mService.clearLog());
        mFolder = std::make_unique<QTemporaryDir>();
    }

    // Nine segments reduce to four downloads. Repeats collapse per kind, the -en slug counts as a
    // video of its own, and the kind 0 and kind 2 entries are skipped. The ID lists keep the order
    // of first appearance.
    void oneDownloadPerDistinctSlug() {
        PlaylistModel playlist;
        add(playlist, "1", "gum-disease-health");
        add(playlist, "0", "file:///nowhere/movie.mp4");
        add(playlist, "1", "gum-disease-health");
        add(playlist, "1", "gum-disease-health-en");
        add(playlist, "3", "greeting-new-year");
        add(playlist, "2", "hT5mK2pQx9A");
        add(playlist, "1", "gum-disease-health");
        add(playlist, "3", "smile-club");
        add(playlist, "3", "greeting-new-year");
        ContentDownloads downloads(mService.context());
        QSignalSpy started(&downloads, &ContentDownloads::DownloadStarted);
        run(downloads, playlist);
        QCOMPARE(downloads.EduVideoIDsToDownload,
                 (QStringList{"gum-disease-health", "gum-disease-health-en"}));
        QCOMPARE(downloads.MarkVideoIDsToDownload,
                 (QStringList{"greeting-new-year", "smile-club"}));
        // One DownloadStarted per distinct video: two education and two marketing.
        QCOMPARE(started.count(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads), 20000);
        // A single token serves all four downloads.
        QCOMPARE(tokenRequests(), 1);
        QStringList requested = assetRequests();
        requested.sort();
        // Greetings come from the marketing path; the captioned version is a file of its own.
        QCOMPARE(requested, (QStringList{"/zunotv/education/1080p/gum-disease-health-en.mp4",
                                         "/zunotv/education/1080p/gum-disease-health.mp4",
                                         "/zunotv/marketing/1080p/greeting-new-year.mp4",
                                         "/zunotv/marketing/1080p/smile-club.mp4"}));
        // Every asset URL must carry the signed query taken from the token.
        for (const auto& entry : mService.requestLog())
            if (entry.toObject().value("path").toString().startsWith("/zunotv/"))
                QVERIFY(entry.toObject().value("query").toString().contains("sig="));
        for (const char* name :
             {"gum-disease-health", "gum-disease-health-en", "greeting-new-year", "smile-club"})
            QVERIFY2(QFileInfo(path(QString(name) + ".mp4")).size() > 1000, name);
        // The plain and captioned files must differ in size or content, so they are separate
        // downloads rather than one body saved twice.
        QVERIFY(QFileInfo(path("gum-disease-health.mp4")).size() !=
                    QFileInfo(path("gum-disease-health-en.mp4")).size() ||
                QFile(path("gum-disease-health.mp4")).readAll() !=
                    QFile(path("gum-disease-health-en.mp4")).readAll());
        QVERIFY(leftovers().isEmpty());
        // VideoBytesReceived sums all downloads, so it is at least the size of any single file.
        QVERIFY(downloads.VideoBytesReceived >= QFileInfo(path("smile-club.mp4")).size());

        // Everything is cached now: only the token is asked for.
        QVERIFY(mService.clearLog());
        // A new ContentDownloads on the same folder, where every file is present and recent.
        ContentDownloads again(mService.context());
        run(again, playlist);
        QCOMPARE(again.StartedCount(), 0);
        QCOMPARE(tokenRequests(), 1);
        QVERIFY(assetRequests().isEmpty());
    }

    // Files are backdated by modification time. The 29-day copy is kept even though it holds only
    // six bytes, while the 31-day copy is fetched again and replaced.
    void thirtyDayRule() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        auto cached = [&](const QString& slug, int days) {
            QFile f(path(slug + ".mp4"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("cached");
            // Flushing before setFileTime means no buffered write lands afterwards and moves the
            // time forward again.
            f.flush();
            QVERIFY(f.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
        };
        cached("root-canal-treatment", 29);
        cached("wisdom-teeth-removal", 31);
        PlaylistModel playlist;
        add(playlist, "1", "root-canal-treatment");
        add(playlist, "1", "wisdom-teeth-removal");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads), 20000);
        QCOMPARE(assetRequests(), QStringList{"/zunotv/education/1080p/wisdom-teeth-removal.mp4"});
        QFile young(path("root-canal-treatment.mp4"));
        QVERIFY(young.open(QIODevice::ReadOnly));
        QCOMPARE(young.readAll(), QByteArray("cached"));
        QVERIFY(QFileInfo(path("wisdom-teeth-removal.mp4")).size() > 1000);
        // The replaced file's modification time is fresh, within a minute of now.
        QVERIFY(QFileInfo(path("wisdom-teeth-removal.mp4")).lastModified().secsTo(now) < 60);
    }

    // Each download step removes what nothing will use: videos the playlist no longer names once
    // they are 30 days old, and partial files no download writes. Other files stay.
    void folderIsCleaned() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto file = [&](const QString& name, int days) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("cached");
            f.flush();
            QVERIFY(f.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
        };
        // Expected: the 31-day unlisted video and both .part files are removed, whatever their
        // age. The 29-day unlisted video and the 400-day notes.txt stay, and crowns-bridges-care
        // is then downloaded anew.
        file("left-the-playlist.mp4", 31);
        file("left-recently.mp4", 29);
        file("root-canal-treatment.mp4", 29);
        file("crowns-bridges-care.mp4.part", 0);
        file("old-download.mp4.part", 40);
        file("notes.txt", 400);
        PlaylistModel playlist;
        add(playlist, "1", "root-canal-treatment");
        add(playlist, "1", "crowns-bridges-care");
        // Capture is on only around Start, so the log checked below holds only what that step
        // wrote.
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        const QStringList log = SystemLog::Captured();
        SystemLog::SetCapture(false);
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads), 20000);
        QStringList kept = QDir(mFolder->path()).entryList(QDir::Files);
        QCOMPARE(kept, (QStringList{"crowns-bridges-care.mp4", "left-recently.mp4", "notes.txt",
                                    "root-canal-treatment.mp4"}));
        // All three removals are reported in one log line.
        QCOMPARE(log.size(), 1);
        for (const char* name :
             {"left-the-playlist.mp4", "crowns-bridges-care.mp4.part", "old-download.mp4.part"})
            QVERIFY2(log.first().contains(name), qPrintable(log.first()));
    }

    // The edge of the width rule: 1920 still gets 1080p, and one pixel more gets 2160p, on both
    // the education and marketing paths.
    void widthRule_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("resolution");
        QTest::newRow("1920") << 1920 << "1080p";
        QTest::newRow("1921") << 1921 << "2160p";
    }
    void widthRule() {
        QFETCH(int, width);
        QFETCH(QString, resolution);
        PlaylistModel playlist;
        add(playlist, "1", "crowns-bridges-care");
        add(playlist, "3", "holiday-hours");
        ContentDownloads downloads(mService.context());
        // ContentCache::IsWide turns the width into the flag that Start takes.
        run(downloads, playlist, ContentCache::IsWide(width));
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads), 20000);
        QStringList requested = assetRequests();
        requested.sort();
        QCOMPARE(requested,
                 (QStringList{"/zunotv/education/" + resolution + "/crowns-bridges-care.mp4",
                              "/zunotv/marketing/" + resolution + "/holiday-hours.mp4"}));
    }

    // Nothing here needs downloading, yet a token is still requested and Ready still arrives, so
    // run returns.
    void localFilesOnly() {
        PlaylistModel playlist;
        add(playlist, "0", "file:///tmp/a.mp4");
        add(playlist, "2", "hT5mK2pQx9A");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QCOMPARE(downloads.StartedCount(), 0);
        QCOMPARE(tokenRequests(), 1);
        QVERIFY(assetRequests().isEmpty());
    }

    // With an empty playlist Start asks for no token and emits no Ready. The 300 ms wait shows
    // only that nothing arrives in that time.
    void emptyPlaylistAsksNothing() {
        PlaylistModel playlist;
        ContentDownloads downloads(mService.context());
        QSignalSpy ready(&downloads, &ContentDownloads::Ready);
        downloads.Start(playlist, mFolder->path(), false);
        QVERIFY(!downloads.IsAskingForToken());
        QVERIFY(!ready.wait(300));
        QCOMPARE(tokenRequests(), 0);
    }

    // A refusal with 401, and a token request dropped without an answer. In both cases Ready still
    // comes and no download starts.
    void tokenRefusedOrUnanswered_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::newRow("401") << 401 << false;
        QTest::newRow("no answer") << -1 << true;
    }
    void tokenRefusedOrUnanswered() {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QVERIFY(mService.setOverride("GET", "/api/sas-token", status,
                                     R"({"message":"Unauthenticated."})", 0, drop));
        PlaylistModel playlist;
        add(playlist, "1", "gum-disease-health");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QCOMPARE(downloads.StartedCount(), 0);
        QVERIFY(assetRequests().isEmpty());
    }

    // The real 10-second limit on the token request.
    void tokenGivenUpAfterTenSeconds() {
        // Delays the token answer by 14 s, longer than the 10 s limit, so Ready has to come from
        // the timeout.
        QVERIFY(mService.setOverride("GET", "/api/sas-token", -1, {}, 14000));
        PlaylistModel playlist;
        add(playlist, "1", "gum-disease-health");
        ContentDownloads downloads(mService.context());
        QSignalSpy ready(&downloads, &ContentDownloads::Ready);
        QElapsedTimer clock;
        clock.start();
        downloads.Start(playlist, mFolder->path(), false);
        QVERIFY(ready.wait(16000));
        // The real limit; the upper bound leaves room for a busy machine, far below 60 s.
        QVERIFY2(clock.elapsed() >= 9900 && clock.elapsed() < 15000,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(downloads.StartedCount(), 0);
    }

    // Both downloads fail with 404. They count as ended but not finished, stay pending for a retry
    // at the first delay, and leave neither a file nor a .part behind.
    void errorAnswerIsNeverCached() {
        PlaylistModel playlist;
        add(playlist, "1", "no-such-video");
        add(playlist, "1", "greeting-new-year"); // greetings are not under education: 404
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        run(downloads, playlist);
        QCOMPARE(downloads.StartedCount(), 2);
        // Over for the first round, so playback goes on; left to the retries, and passed over
        // until then.
        QTRY_COMPARE_WITH_TIMEOUT(downloads.EndedCount(), 2, 20000);
        QCOMPARE(downloads.FailedCount(), 2);
        QCOMPARE(downloads.FinishedCount(), 0);
        QCOMPARE(failed.count(), 2);
        // The reason is the first argument of the first Failed emission.
        QCOMPARE(failed.first().first().toString(), QString("The server answered with status 404"));
        QStringList pending = downloads.Pending();
        pending.sort();
        QCOMPARE(pending, (QStringList{"greeting-new-year", "no-such-video"}));
        QCOMPARE(downloads.RetryDelayMs(), ContentDownloads::RetryFirstMs());
        QVERIFY(!QFile::exists(path("no-such-video.mp4")));
        QVERIFY(!QFile::exists(path("greeting-new-year.mp4")));
        QVERIFY(leftovers().isEmpty());
    }

    // Three of the five are throttled to 8000 bytes per second, so they are still running when
    // StopAll is called.
    void stopWithTwoOfFiveFinished() {
        const QStringList slugs{"brushing-flossing-basics", "dental-implants-explained",
                                "teeth-whitening-options", "clear-aligners-adults",
                                "dental-sealants-children"};
        // The last three trickle in.
        for (int i = 2; i < 5; ++i)
            QVERIFY(mService.setOverride(
                QJsonObject{{"method", "GET"},
                            {"path", "/zunotv/education/1080p/" + slugs[i] + ".mp4"},
                            {"rate_bps", 8000}}));
        PlaylistModel playlist;
        for (const QString& s : slugs)
            add(playlist, "1", s);
        // A partial file of an earlier run that ended abruptly.
        QFile stale(path("greeting-new-year.mp4.part"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        // The stale .part, for a video not in the playlist, is already gone by the time Ready
        // arrives.
        QVERIFY(!stale.exists());
        QCOMPARE(downloads.StartedCount(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.FinishedCount(), 2, 20000);
        // Partial bodies are on disk under their temporary names only.
        QTRY_COMPARE_WITH_TIMEOUT(leftovers().size(), 3, 10000);
        for (int i = 2; i < 5; ++i)
            QVERIFY(!QFile::exists(path(slugs[i] + ".mp4")));
        // StopAll removes the three partial files and keeps the two finished videos. The finished
        // count stays at 2.
        downloads.StopAll();
        QVERIFY(leftovers().isEmpty());
        QVERIFY(QFile::exists(path(slugs[0] + ".mp4")));
        QVERIFY(QFile::exists(path(slugs[1] + ".mp4")));
        for (int i = 2; i < 5; ++i)
            QVERIFY(!QFile::exists(path(slugs[i] + ".mp4")));
        QCOMPARE(downloads.FinishedCount(), 2);
    }

    // A throttled download is still running while another is dropped. The failure reason must not
    // expose the signed URL, and after StopAll the folder must be empty.
    void errorWhileOthersRun() {
        QVERIFY(mService.setOverride(
            QJsonObject{{"method", "GET"},
                        {"path", "/zunotv/education/1080p/root-canal-treatment.mp4"},
                        {"rate_bps", 4000}}));
        // Dropped without an answer (always: Qt retries once on a reused connection).
        QVERIFY(mService.setOverride("GET", "/zunotv/marketing/1080p/refer-a-friend.mp4", -1, {},
                                     1500, true));
        PlaylistModel playlist;
        add(playlist, "1", "root-canal-treatment");
        add(playlist, "3", "refer-a-friend");
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        run(downloads, playlist);
        // Waits until one .part is on disk, so the failure arrives while that download runs.
        QTRY_COMPARE_WITH_TIMEOUT(leftovers().size(), 1, 10000);
        QVERIFY(failed.wait(15000));
        const QString reason = failed.first().first().toString();
        QVERIFY(!reason.isEmpty());
        QVERIFY2(!reason.contains("sig="), qPrintable(reason)); // it is shown to the user
        downloads.StopAll();
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files), QStringList());
    }

    // The first round in bytes, for the progress bar: unknown while a running download has not
    // told its length; a body without a length counts with what it brought once it ended, an
    // error answer with nothing; at the end what arrived, what is over and the total agree with
    // the files.
    void firstRoundInBytes() {
        // After a 2 s delay, slowSize / 3 bytes per second gives about three seconds of transfer;
        // for example, 300000 bytes go at 100000 per second.
        const QString slow = "/zunotv/education/1080p/root-canal-treatment.mp4";
        const qint64 slowSize = clipSize(slow);
        QVERIFY(slowSize > 10000);
        // Its first byte only after the others are over, then about three seconds of transfer.
        QVERIFY(mService.setOverride(QJsonObject{
            {"method", "GET"}, {"path", slow}, {"delay_ms", 2000}, {"rate_bps", slowSize / 3}}));
        QVERIFY(
            mService.setOverride(QJsonObject{{"method", "GET"},
                                             {"path", "/zunotv/marketing/1080p/refer-a-friend.mp4"},
                                             {"status", 200},
                                             {"body_bytes", 250000},
                                             {"no_length", true},
                                             {"content_type", "video/mp4"}}));
        // A 500 answer adds no bytes to the first-round figures.
        QVERIFY(mService.setOverride("GET", "/zunotv/marketing/1080p/smile-club.mp4", 500));
        PlaylistModel playlist;
        add(playlist, "1", "root-canal-treatment");
        add(playlist, "3", "refer-a-friend");
        add(playlist, "3", "smile-club");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.EndedCount(), 2, 10000);
        // The total is -1 while the slow download has not reported its length, even though the
        // other two have ended.
        QCOMPARE(downloads.FirstRoundTotal(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(downloads.FirstRoundReceived() > 250000, 10000);
        // Once the length is known, the total is slowSize plus the 250000 bytes of the body that
        // had no length.
        QCOMPARE(downloads.FirstRoundTotal(), slowSize + 250000);
        // Ended bytes stay below the total while the slow body is still arriving.
        QVERIFY(downloads.FirstRoundEnded() < downloads.FirstRoundTotal());
        QTRY_COMPARE_WITH_TIMEOUT(downloads.EndedCount(), 3, 15000);
        QCOMPARE(downloads.FinishedCount(), 2);
        QCOMPARE(QFileInfo(path("root-canal-treatment.mp4")).size(), slowSize);
        QCOMPARE(QFileInfo(path("refer-a-friend.mp4")).size(), 250000);
        QCOMPARE(downloads.FirstRoundTotal(), slowSize + 250000);
        QCOMPARE(downloads.FirstRoundReceived(), slowSize + 250000);
        QCOMPARE(downloads.FirstRoundEnded(), slowSize + 250000);
    }

    // More videos than the network manager opens connections to one host, each taking longer
    // than the 30-second limit but never silent: every one arrives, the queued ones included.
    void slowDownloadsBeyondTheConnectionLimitAllArrive() {
        // Eight videos, each throttled to its size divided by 32 bytes per second, so each takes
        // about 32 s.
        const QStringList slugs{"brushing-flossing-basics", "dental-implants-explained",
                                "root-canal-treatment",     "crowns-bridges-care",
                                "gum-disease-health",       "teeth-whitening-options",
                                "clear-aligners-adults",    "dental-sealants-children"};
        PlaylistModel playlist;
        // About 32 s for every file, in small steady chunks: the first six hold all the
        // connections for longer than the limit, so the last two wait in the queue that long.
        for (const QString& s : slugs) {
            const qint64 size = clipSize("/zunotv/education/1080p/" + s + ".mp4");
            QVERIFY(size > 0);
            // The 1024 floor keeps a file under 32 bytes from getting a rate of zero.
            QVERIFY(
                mService.setOverride(QJsonObject{{"method", "GET"},
                                                 {"path", "/zunotv/education/1080p/" + s + ".mp4"},
                                                 {"rate_bps", qMax(int(size / 32), 1024)}}));
            add(playlist, "1", s);
        }
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QElapsedTimer clock;
        clock.start();
        run(downloads, playlist);
        QCOMPARE(downloads.StartedCount(), 8);
        // Stops on the first failure, so a failure is reported as such instead of waiting out the
        // full 150 s.
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads) || !failed.isEmpty(), 150000);
        QCOMPARE(failed.count(), 0);
        QVERIFY(clock.elapsed() > 30000); // the slow ones did outlast the limit
        // Reset clears the throttles so clipSize reads full sizes quickly. Reset also drops the
        // token, hence the new sign-in.
        QVERIFY(mService.reset());
        QString refresh;
        QVERIFY(mService.signIn(&mAccess, &refresh));
        for (const QString& s : slugs)
            QCOMPARE(QFileInfo(path(s + ".mp4")).size(),
                     clipSize("/zunotv/education/1080p/" + s + ".mp4"));
        QVERIFY(leftovers().isEmpty());
    }

    // A transfer that goes silent is given up 30 s after its last byte, with a reason a person
    // understands, and leaves nothing behind.
    void silentTransferFailsAfterThirtySeconds() {
        // The body pauses after 20000 bytes for 45 s, longer than the 30 s silence limit.
        QVERIFY(mService.setOverride(
            QJsonObject{{"method", "GET"},
                        {"path", "/zunotv/education/1080p/gum-disease-health.mp4"},
                        {"stall_after_bytes", 20000},
                        {"stall_ms", 45000}}));
        PlaylistModel playlist;
        add(playlist, "1", "gum-disease-health");
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        run(downloads, playlist);
        // Timing starts only once the .part exists, after bytes began to arrive. The 25 s lower
        // bound allows for the silence that had already passed.
        QTRY_COMPARE_WITH_TIMEOUT(leftovers().size(), 1, 10000);
        QElapsedTimer silence;
        silence.start();
        QVERIFY(failed.wait(40000));
        QVERIFY2(silence.elapsed() > 25000, qPrintable(QString::number(silence.elapsed())));
        QCOMPARE(failed.first().first().toString(), QString("Connection timed out"));
        // Runs after the failure, and the folder must then hold no partial or finished file.
        downloads.StopAll();
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files), QStringList());
    }

    // An empty 200 answer is no video: an error, and nothing is cached.
    void emptyAnswerIsNoVideo() {
        // Status 200 with an empty body.
        QVERIFY(mService.setOverride("GET", "/zunotv/education/1080p/gum-disease-health.mp4", 200,
                                     QString()));
        PlaylistModel playlist;
        add(playlist, "1", "gum-disease-health");
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        run(downloads, playlist);
        QVERIFY(failed.wait(15000));
        // The reason names the slug in curly quotes.
        QCOMPARE(failed.first().first().toString(),
                 QString("The video \u201cgum-disease-health\u201d arrived incomplete from the "
                         "server."));
        QCOMPARE(QDir(mFolder->path()).entryList(QDir::Files), QStringList());
    }

    // Slugs containing .. or a slash, and the empty slug, are dropped before any request. Only the
    // valid slug is listed and fetched.
    void invalidSlugsNeverLeaveTheFolder() {
        PlaylistModel playlist;
        add(playlist, "1", "../escaped");
        add(playlist, "3", "../../escaped-too");
        add(playlist, "1", "a/b");
        add(playlist, "1", "");
        add(playlist, "1", "gum-disease-health");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QCOMPARE(downloads.EduVideoIDsToDownload, QStringList{"gum-disease-health"});
        QVERIFY(downloads.MarkVideoIDsToDownload.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(allFinished(downloads), 20000);
        QCOMPARE(assetRequests(), QStringList{"/zunotv/education/1080p/gum-disease-health.mp4"});
        // Checks the parent directory, where ../escaped would have landed.
        QDir parent(mFolder->path());
        parent.cdUp();
        QVERIFY(!parent.exists("escaped.mp4"));
        QVERIFY(!parent.exists("escaped.mp4.part"));
    }

    // The same slug under kinds 1 and 3 starts only one download.
    void sameSlugInBothFoldersFetchedOnce() {
        PlaylistModel playlist;
        add(playlist, "1", "smile-club");
        add(playlist, "3", "smile-club");
        ContentDownloads downloads(mService.context());
        run(downloads, playlist);
        QCOMPARE(downloads.StartedCount(), 1);
        // From the education path, where the stand-in has no such video.
        QTRY_COMPARE_WITH_TIMEOUT(downloads.EndedCount(), 1, 20000);
        // Exactly one asset request, whatever its outcome.
        QCOMPARE(assetRequests().size(), 1);
    }
};

// Runs without a GUI application object. The .moc include supplies the meta-object code for the
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(ContentDownloadsTest)
#include "tst_ContentDownloads.moc"
