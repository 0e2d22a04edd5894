// The download step under faults: the disk fills up while a video arrives, the network goes away
// in the middle of a transfer, a video never arrives, is too large or too slow. None leaves a
// partial file that could pass for a cached video; each is tried again in the background with
// growing waits, and the video arrives by itself once the fault is gone, a broken transfer
// continuing where it stopped. The retry waits are shortened for this process.
#include "base/Prefs.h"
#include "net/ServiceRequest.h"
#include "playback/ContentDownloads.h"
#include "playback/GetVideoFiles.h"
#include "playlist/PlaylistModel.h"
#include "support/DemoService.h"
#include "support/TestClock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {
const QString kSlug = QStringLiteral("brushing-flossing-basics");
// The first retry after 100 ms instead of 30 s, at most 2 s apart instead of 10 min: 12 s here
// are an hour of the program's waits.
constexpr int kRetryMs = 100;
} // namespace

class DownloadFaultsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    std::unique_ptr<QTemporaryDir> mFolder;

    void signIn() {
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
    }
    QStringList files() const { return QDir(mFolder->path()).entryList(QDir::Files); }
    QString assetPath() const {
        return QStringLiteral("/zunotv/education/1080p/") + kSlug + QStringLiteral(".mp4");
    }
    // The video as the stand-in serves it whole.
    QByteArray wholeVideo() {
        const DemoService::Reply token = mService.request(
            "GET", "/api/sas-token", {},
            {{"Authorization",
              "Bearer " + TestPrefs::Store().Get(PrefKey::AccessToken).toString().toUtf8()}});
        return mService.request("GET", assetPath() + QString::fromUtf8(token.body)).body;
    }
    // The Range header of each request for the video, in order ("" for none).
    QStringList rangesAsked() {
        QStringList ranges;
        for (const QJsonValue& entry : mService.requestLog())
            if (entry[u"path"].toString() == assetPath())
                ranges << entry[u"headers"][u"Range"].toString();
        return ranges;
    }
    QString video() const { return mFolder->filePath(kSlug + QStringLiteral(".mp4")); }
    static PlaylistModel* Playlist() {
        static PlaylistModel list;
        if (list.RowCount() == 0)
            list.AddSegment({QStringLiteral("1"), kSlug, QString(), QStringLiteral("Brushing"),
                             QStringLiteral("100")});
        return &list;
    }
    // One run of the download step; returns the failure's reason, or "" when the file arrived.
    QString download(int timeoutMs = 30000) {
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QSignalSpy finished(&downloads, &ContentDownloads::DownloadFinished);
        downloads.Start(*Playlist(), mFolder->path(), false);
        if (!QTest::qWaitFor([&] { return !failed.isEmpty() || !finished.isEmpty(); }, timeoutMs))
            return QStringLiteral("no answer in time");
        const QString reason = failed.isEmpty() ? QString() : failed.first().first().toString();
        downloads.StopAll();
        return reason;
    }

private slots:
    void initTestCase() {
        qputenv("REELMONT_DOWNLOAD_RETRY_MS", QByteArray::number(kRetryMs));
        QCOMPARE(ContentDownloads::RetryFirstMs(), kRetryMs);
        QCOMPARE(ContentDownloads::RetryMaxMs(), 20 * kRetryMs);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
        signIn();
    }
    void init() {
        QVERIFY(mService.reset());
        signIn();
        mFolder = std::make_unique<QTemporaryDir>();
    }

    // A limit on file size stands in for a full disk: writes past it fail as they would with
    // no space left. The video is tried again, fails again without leaving anything, and
    // arrives whole by itself once there is space.
    void diskFillsDuringDownload() {
        QCOMPARE(download(), QString());
        const qint64 size = QFileInfo(video()).size();
        QVERIFY2(size > 64 * 1024, "the sample video is too small to fill anything");
        QVERIFY(QFile::remove(video()));

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit full = old;
        full.rlim_cur = rlim_t(size / 2);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &full), 0);
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QSignalSpy finished(&downloads, &ContentDownloads::DownloadFinished);
        downloads.Start(*Playlist(), mFolder->path(), false);
        const bool retried = QTest::qWaitFor([&] { return failed.count() >= 2; }, 30000);
        const QStringList during = files();
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        QVERIFY2(retried, "a failed write was not reported, or not tried again");
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(failed.first().at(1).toString(), kSlug);
        QCOMPARE(downloads.FailedCount(), 1);
        QCOMPARE(downloads.EndedCount(), downloads.StartedCount());
        QVERIFY2(!during.contains(kSlug + QStringLiteral(".mp4")), qPrintable(during.join(' ')));

        // Space is back: a retry brings the whole video, with no new start.
        QVERIFY(finished.wait(30000));
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
        QCOMPARE(QFileInfo(video()).size(), size);
        QCOMPARE(downloads.Pending(), QStringList());
    }

    // The far end goes away in the middle of a body: what arrived stays, and the retry asks only
    // for the rest.
    void networkDroppedMidDownload() {
        QVERIFY(mService.setOverride(
            QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                        {QStringLiteral("path"), QStringLiteral("/zunotv/education/1080p/") +
                                                     kSlug + QStringLiteral(".mp4")},
                        {QStringLiteral("rate_bps"), 20000}}));
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QSignalSpy finished(&downloads, &ContentDownloads::DownloadFinished);
        downloads.Start(*Playlist(), mFolder->path(), false);
        const QString partial = video() + QStringLiteral(".part");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, 15000);
        mService.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 40000);
        QVERIFY(finished.isEmpty());
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4.part")});
        const qint64 kept = QFileInfo(partial).size();
        QCOMPARE(downloads.Pending(), QStringList{kSlug});

        // The service is back (on a new port, as after a restart): a retry of the same download
        // step brings the rest of the video in.
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        signIn();
        QVERIFY(finished.wait(30000));
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
        QCOMPARE(downloads.Pending(), QStringList());
        QCOMPARE(rangesAsked(), QStringList{QStringLiteral("bytes=%1-").arg(kept)});
        QFile video(this->video());
        QVERIFY(video.open(QIODevice::ReadOnly));
        QVERIFY(video.readAll() == wholeVideo());
    }

    // Where the storage cannot continue the partial file, the whole video is fetched again and
    // nothing of the old part is mixed in.
    void resumeOrStartOver_data() {
        QTest::addColumn<int>("kept");          // bytes of the partial file; -1: whole + 10
        QTest::addColumn<int>("lengthChange");  // the whole length the earlier try learnt, +
        QTest::addColumn<bool>("ignoresRange"); // the storage answers 200 with the whole file
        QTest::addColumn<QStringList>("ranges");
        const QString from = QStringLiteral("bytes=%1-");
        QTest::newRow("206 continues") << 1000 << 0 << false << QStringList{from};
        QTest::newRow("200 replaces") << 1000 << 0 << true << QStringList{from};
        QTest::newRow("length changed") << 1000 << 7 << false << QStringList{from, QString()};
        QTest::newRow("past the end (416)") << -1 << 20 << false << QStringList{from, QString()};
        QTest::newRow("length not known") << 1000 << INT_MIN << false << QStringList{QString()};
    }
    void resumeOrStartOver() {
        QFETCH(int, kept);
        QFETCH(int, lengthChange);
        QFETCH(bool, ignoresRange);
        QFETCH(QStringList, ranges);
        const QByteArray whole = wholeVideo();
        QVERIFY(whole.size() > 2000);
        // The old part differs from the video where the new bytes must not land on it.
        const QByteArray part = kept < 0 ? whole + QByteArray(10, 'x') : whole.left(kept);
        QFile file(video() + QStringLiteral(".part"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(part);
        file.close();
        QByteArray expected = whole;
        if (ignoresRange) {
            expected = QByteArray("the storage's whole new file");
            QVERIFY(mService.setOverride(QJsonObject{{"path", assetPath()},
                                                     {"status", 200},
                                                     {"content_type", "video/mp4"},
                                                     {"body", QString::fromUtf8(expected)}}));
        }
        QVERIFY(mService.clearLog());

        GetVideoFiles download(mService.context());
        QSignalSpy completed(&download, &HttpConnection::Completed);
        const QByteArray token =
            mService
                .request("GET", "/api/sas-token", {},
                         {{"Authorization",
                           "Bearer " +
                               TestPrefs::Store().Get(PrefKey::AccessToken).toString().toUtf8()}})
                .body;
        download.Start(QUrl(mService.baseUrl().toString() + assetPath() + token), video(),
                       lengthChange == INT_MIN ? -1 : whole.size() + lengthChange);
        QVERIFY(completed.wait(30000));
        QVERIFY2(completed.first().first().value<RequestResult>().IsOK(),
                 qPrintable(completed.first().first().value<RequestResult>().reason));
        QFile result(video());
        QVERIFY(result.open(QIODevice::ReadOnly));
        QVERIFY(result.readAll() == expected);
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
        if (!ranges.isEmpty() && !ranges.first().isEmpty())
            ranges.first() = ranges.first().arg(part.size());
        QCOMPARE(rangesAsked(), ranges);
    }

    // A download that would fill the disk, or never end, fails: nothing of it stays, the video
    // is left to the retries. The limits are handed in small; the rate is measured over 1.5 s
    // instead of a minute.
    void limitsFailTheDownload_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<qint64>("maxVideoBytes");
        QTest::addColumn<qint64>("reserveBelowFree"); // the reserve: free space minus this
        QTest::addColumn<QString>("reason");          // "": the video arrives
        const DownloadLimits normal;
        const qint64 noReserve = std::numeric_limits<qint64>::max() / 2;
        const QString large = QStringLiteral("larger than");
        const QString disk = QStringLiteral("not enough free disk space");
        const QJsonObject asItIs;
        QTest::newRow("1 TiB announced")
            << QJsonObject{{"status", 200}, {"body", "abc"}, {"announce_length", 1LL << 40}}
            << normal.maxVideoBytes << noReserve << large;
        QTest::newRow("video longer than the ceiling")
            << asItIs << qint64(50 * 1024) << noReserve << large;
        QTest::newRow("chunked past the ceiling")
            << QJsonObject{{"status", 200}, {"chunked", true}, {"body_bytes", 8 << 20}}
            << qint64(1 << 20) << noReserve << large;
        QTest::newRow("no length, past the ceiling")
            << QJsonObject{{"status", 200}, {"no_length", true}, {"body_bytes", 8 << 20}}
            << qint64(1 << 20) << noReserve << large;
        QTest::newRow("reserve above the free space")
            << asItIs << normal.maxVideoBytes << -(qint64(1) << 30) << disk;
        QTest::newRow("reserve reached while writing")
            << QJsonObject{{"status", 200}, {"chunked", true}, {"body_bytes", 256 << 20}}
            << normal.maxVideoBytes << qint64(256 * 1024) << disk;
        QTest::newRow("a byte every 100 ms")
            << QJsonObject{{"trickle_ms", 100}} << normal.maxVideoBytes << noReserve
            << QStringLiteral("arrived too slowly");
        QTest::newRow("slow but above the floor")
            << QJsonObject{{"rate_bps", 20000}} << normal.maxVideoBytes << noReserve << QString();
    }
    void limitsFailTheDownload() {
        QFETCH(QJsonObject, answer);
        QFETCH(qint64, maxVideoBytes);
        QFETCH(qint64, reserveBelowFree);
        QFETCH(QString, reason);
        if (!answer.isEmpty()) {
            answer.insert("path", assetPath());
            QVERIFY(mService.setOverride(answer));
        }
        DownloadLimits limits;
        limits.maxVideoBytes = maxVideoBytes;
        const qint64 free = QStorageInfo(mFolder->path()).bytesAvailable();
        limits.freeSpaceReserve = std::max<qint64>(0, free - reserveBelowFree);
        limits.rateWindowMs = 1500;
        ContentDownloads downloads(mService.context());
        downloads.SetLimits(limits);
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QSignalSpy finished(&downloads, &ContentDownloads::DownloadFinished);
        // Read as the failure is told: a retry soon writes a part of its own.
        std::optional<QStringList> left;
        connect(&downloads, &ContentDownloads::Failed, this, [&] {
            if (!left)
                left = files();
        });
        QElapsedTimer clock;
        clock.start();
        downloads.Start(*Playlist(), mFolder->path(), false);
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty() || !finished.isEmpty(); }, 30000));
        if (reason.isEmpty()) {
            QCOMPARE(finished.count(), 1);
            QVERIFY(clock.elapsed() > 2 * limits.rateWindowMs);
            QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
            return;
        }
        const QString said = failed.first().first().toString();
        QVERIFY2(said.contains(reason, Qt::CaseInsensitive), qPrintable(said));
        QCOMPARE(downloads.Pending(), QStringList{kSlug});
        // Well before the 30-second silence limit.
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(left.value(), QStringList());
    }

    // The floor is measured on the context's monotonic clock, as every other wait: the wall
    // clock jumping both ways over several windows changes nothing; an hour passing on the
    // monotonic clock within one window fails the transfer at that window's end.
    void rateFloorReadsTheContextClock() {
        QVERIFY(mService.setOverride(QJsonObject{{"path", assetPath()}, {"rate_bps", 8000}}));
        TestClock clock;
        const ServiceContext& service = mService.context();
        const ServiceContext context{service.settings, service.prefs, clock, service.answers};
        DownloadLimits limits;
        limits.rateWindowMs = 300;
        GetVideoFiles download(context);
        download.SetLimits(limits);
        qint64 received = 0;
        connect(&download, &GetVideoFiles::ReceivingProgressed, this,
                [&](qint64 bytes) { received += bytes; });
        QSignalSpy completed(&download, &HttpConnection::Completed);
        const QByteArray token =
            mService
                .request("GET", "/api/sas-token", {},
                         {{"Authorization",
                           "Bearer " +
                               TestPrefs::Store().Get(PrefKey::AccessToken).toString().toUtf8()}})
                .body;
        download.Start(QUrl(mService.baseUrl().toString() + assetPath() + token), video());
        // Over a second of transfer, several windows, while only the wall clock jumps.
        for (const qint64 step : {-qint64(3600000), qint64(7200000), -qint64(30) * 86400000}) {
            const qint64 before = received;
            QVERIFY(QTest::qWaitFor([&] { return received >= before + 3000; }, 15000));
            clock.StepWall(step);
        }
        QVERIFY(completed.isEmpty());
        clock.Advance(3600000);
        QVERIFY(completed.wait(5000));
        const RequestResult result = completed.first().first().value<RequestResult>();
        QVERIFY2(result.reason.contains(QStringLiteral("arrived too slowly")),
                 qPrintable(result.reason));
        QCOMPARE(files(), QStringList());
    }

    // A video whose every transfer is dropped, for an hour of the program's waits: the tries come
    // further and further apart (then at most one per longest wait), each with one token request,
    // and the step holds one download object for it, however long it goes on.
    void downloadThatNeverSucceedsStaysBounded() {
        QVERIFY(mService.setOverride(
            "GET", QStringLiteral("/zunotv/education/1080p/") + kSlug + QStringLiteral(".mp4"), -1,
            {}, 0, true));
        QVERIFY(mService.clearLog());
        ContentDownloads downloads(mService.context());
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QList<qint64> tries;
        QElapsedTimer clock;
        connect(&downloads, &ContentDownloads::Failed, this, [&] { tries << clock.elapsed(); });
        int mostObjects = 0;
        bool heldOne = false;
        clock.start();
        downloads.Start(*Playlist(), mFolder->path(), false);
        const qint64 hour = 120 * kRetryMs; // 120 first waits of 30 s
        while (clock.elapsed() < hour) {
            QTest::qWait(50);
            mostObjects = qMax(mostObjects, int(downloads.findChildren<GetVideoFiles*>().size()));
            // None until the first token has answered (a busy machine takes a while), then one.
            const int held = int(downloads.VideoFileDownloaders.size());
            QVERIFY2(held <= 1, qPrintable(QString::number(held)));
            heldOne = heldOne || held == 1;
        }
        QVERIFY(heldOne);
        downloads.StopAll();
        const QStringList assets = mService.requestedPaths("/zunotv/");
        const QStringList tokens = mService.requestedPaths("/api/sas-token");
        // 0.1, 0.3, 0.7, 1.5, 3.1 s, then every 2 s: about 10 tries in the hour.
        QVERIFY2(tries.size() >= 6 && tries.size() <= 12,
                 qPrintable(QString::number(tries.size())));
        // The last half of the hour sees no more tries than the longest wait allows.
        const auto late =
            std::count_if(tries.cbegin(), tries.cend(), [&](qint64 at) { return at > hour / 2; });
        QVERIFY2(late <= hour / 2 / ContentDownloads::RetryMaxMs() + 1,
                 qPrintable(QString::number(late)));
        // One token and one transfer per try; Qt's own client sends a GET that was dropped before
        // any answer up to three more times (measured: 10 tries, 10 tokens, 40 asset requests).
        // The try still under way when the hour ends has asked but not yet failed: one more.
        QVERIFY2(tokens.size() <= tries.size() + 1, qPrintable(QString::number(tokens.size())));
        QVERIFY2(assets.size() <= 4 * (tries.size() + 1),
                 qPrintable(QString::number(assets.size()) + " for " +
                            QString::number(tries.size()) + " tries"));
        // The try before is let go when the next one starts.
        QVERIFY2(mostObjects <= 2, qPrintable(QString::number(mostObjects)));
        QCOMPARE(files(), QStringList());
    }
};

QTEST_GUILESS_MAIN(DownloadFaultsTest)
#include "tst_DownloadFaults.moc"
