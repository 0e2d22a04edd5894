// The download step under faults: the disk fills up while a video arrives, and the network goes
// away in the middle of a transfer. Neither leaves a partial file that could pass for a cached
// video, the reason reaches the user, and the next start downloads again.
#include "base/Prefs.h"
#include "net/ServiceRequest.h"
#include "playback/ContentDownloads.h"
#include "playlist/PlaylistModel.h"
#include "support/DemoService.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {
const QString kSlug = QStringLiteral("brushing-flossing-basics");
}

class DownloadFaultsTest : public QObject {
    Q_OBJECT
    DemoService mService;
    std::unique_ptr<QTemporaryDir> mFolder;

    void signIn() {
        ServiceRequest::zunoURL() = mService.host();
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        ModernPreferences::Preferences()->Set(PrefKey::AccessToken, access);
    }
    QStringList files() const { return QDir(mFolder->path()).entryList(QDir::Files); }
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
        ContentDownloads downloads;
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
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        ModernPreferences::Initialise(QStringLiteral("Reelmont"));
        signIn();
    }
    void init() {
        QVERIFY(mService.reset());
        signIn();
        mFolder = std::make_unique<QTemporaryDir>();
    }

    // A limit on file size stands in for a full disk: writes past it fail as they would with
    // no space left.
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
        const QString reason = download();
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &old), 0);
        // The playback window shows this reason in an alert and closes.
        QVERIFY2(!reason.isEmpty(), "a failed write was reported as success");
        QCOMPARE(files(), QStringList());

        // Space is back: the next start downloads the whole video.
        QCOMPARE(download(), QString());
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
        QCOMPARE(QFileInfo(video()).size(), size);
    }

    // The far end goes away in the middle of a body.
    void networkDroppedMidDownload() {
        QVERIFY(mService.setOverride(
            QJsonObject{{QStringLiteral("method"), QStringLiteral("GET")},
                        {QStringLiteral("path"), QStringLiteral("/zunotv/education/1080p/") +
                                                     kSlug + QStringLiteral(".mp4")},
                        {QStringLiteral("rate_bps"), 20000}}));
        ContentDownloads downloads;
        QSignalSpy failed(&downloads, &ContentDownloads::Failed);
        QSignalSpy finished(&downloads, &ContentDownloads::DownloadFinished);
        downloads.Start(*Playlist(), mFolder->path(), false);
        const QString partial = video() + QStringLiteral(".part");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, 15000);
        mService.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), 40000);
        QVERIFY(finished.isEmpty());
        QVERIFY(!failed.first().first().toString().isEmpty());
        downloads.StopAll();
        QCOMPARE(files(), QStringList());

        // The service is back (on a new port, as after a restart): the next start succeeds.
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        signIn();
        QCOMPARE(download(), QString());
        QCOMPARE(files(), QStringList{kSlug + QStringLiteral(".mp4")});
    }
};

QTEST_GUILESS_MAIN(DownloadFaultsTest)
#include "tst_DownloadFaults.moc"
