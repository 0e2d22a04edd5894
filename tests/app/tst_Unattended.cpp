// A waiting-room screen left to itself: the program started with stored tokens and automatic
// playback while the service is down, and what it does until the service is back and after. The
// application's own objects and windows, the stand-in over HTTPS, real decoding under X.
#include "account/UserAuthenticator.h"
#include "app/App.h"
#include "base/Prefs.h"
#include "base/SystemLog.h"
#include "editor/MainWindow.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/MovieWatch.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "widgets/AppMenu.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

class TestUnattended : public QObject {
    Q_OBJECT

    AlertCapture mAlerts;

    static QString prefsFile() { return Prefs::FolderFor("Reelmont") + "/Reelmont.prefs"; }
    // What an earlier run left: the agreement accepted, the tokens of `service`, automatic
    // playback of one local clip.
    static void writePrefs(DemoService& service) {
        QString access, refresh;
        QVERIFY2(service.signIn(&access, &refresh), qPrintable(service.errorString()));
        const QString clip = Clips::Make(2);
        QVERIFY(!clip.isEmpty());
        QDir().mkpath(Prefs::FolderFor("Reelmont"));
        QFile file(prefsFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QJsonDocument(QJsonObject{{"eula_agree", true},
                                      {"access_token", access},
                                      {"refresh_token", refresh},
                                      {"autoplay", true},
                                      {"playlist", "0\t" + QUrl::fromLocalFile(clip).toString() +
                                                       "\t\tClip\t100\t0\t\t\t\t\t\t"}})
                .toJson());
    }
    static bool localClipPlaying() {
        BackdropWindow* window = OpenPlayback();
        FileContainer* player = window ? window->FilePlayer() : nullptr;
        return window && window->isVisible() && player &&
               player->MovieStatus() == MovieWatch::Playing;
    }

private slots:
    void initTestCase() {
        // Checks while offline after 500 ms, doubling to 10 s (15 s and 5 min in the product).
        qputenv("REELMONT_TEST_RETRY_MS", "500");
        QCOMPARE(UserAuthenticator::FirstRetryInterval(), 500);
    }
    void init() {
        QDir(Prefs::FolderFor("Reelmont")).removeRecursively();
        MessageBox::ClearCaptured();
    }
    void cleanup() {
        QApplication::closeAllWindows();
        QTRY_VERIFY(!OpenPlayback());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Started with the stand-in stopped: local clips play within 15 s with nothing open over
    // them. Once the stand-in runs again (where it was), the program checks its sign-in by itself
    // and playback goes on in the same window.
    void outageAtStartThenServiceReturns() {
        DemoService service;
        QVERIFY2(service.start(QDir::homePath()), qPrintable(service.errorString()));
        const int port = service.port();
        writePrefs(service);
        service.stop();

        QElapsedTimer clock;
        clock.start();
        App app;
        app.OnOpen();
        app.OnNewDocument();
        UserAuthenticator* auth = app.Authenticator();
        QTRY_VERIFY_WITH_TIMEOUT(localClipPlaying(), 15000);
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(auth->IsOffline());
        QCOMPARE(mAlerts.alerts(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(OpenWindow<MainWindow>() && !OpenWindow<MainWindow>()->isVisible());
        QPointer<BackdropWindow> window = OpenPlayback();
        QSignalSpy started(window.data(), &BackdropWindow::SegmentStarted);

        QVERIFY2(service.start(QDir::homePath(), port), qPrintable(service.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(!auth->IsOffline(), 30000);
        QCOMPARE(auth->state(), UserAuthenticator::State::SignedIn);
        QVERIFY(!service.requestedPaths("/api/user-zunotv").isEmpty());
        // Nothing came up over playback, and it goes on.
        QVERIFY(window && window->isVisible());
        const qsizetype before = started.size();
        QTRY_VERIFY_WITH_TIMEOUT(started.size() > before, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(localClipPlaying(), 10000);
        QCOMPARE(mAlerts.alerts(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!OpenWindow<MainWindow>()->isVisible());

        QApplication::closeAllWindows();
        QVERIFY(!app.OnClose());
    }

    // The preferences cannot be saved at the end. With playback still full screen the failure
    // only goes to the log. The Quit key in the playback window closes playback first, so the
    // alert that follows opens over no playback. Last: quitting asks the application to exit.
    void failedSaveAtQuitNeverOpensOverPlayback() {
        DemoService service;
        QVERIFY2(service.start(QDir::homePath()), qPrintable(service.errorString()));
        writePrefs(service);
        App app;
        app.OnOpen();
        app.OnNewDocument();
        QTRY_VERIFY_WITH_TIMEOUT(localClipPlaying(), 15000);
        BackdropWindow* window = OpenPlayback();
        QAction* quit = app.Menu()->Item(MenuItem::FileQuit);
        QVERIFY(window->actions().contains(quit)); // its key works there
        // A folder where the file should be written.
        QVERIFY(QFile::remove(prefsFile()));
        QVERIFY(QDir().mkpath(prefsFile()));
        SystemLog::SetCapture(true);
        SystemLog::ClearCaptured();

        QVERIFY(!app.OnClose());
        QCOMPARE(mAlerts.alerts(), QStringList());
        // Logged with its reason: the file and what went wrong.
        const QStringList logged = SystemLog::Captured().filter("Could not save preferences.");
        QCOMPARE(logged.size(), 1);
        QVERIFY2(logged.first().contains(prefsFile()), qPrintable(logged.first()));
        QVERIFY(window->isVisible());

        bool overPlayback = false;
        const QMetaObject::Connection watch =
            MessageBox::OnShown(this, [&overPlayback](const QString&) {
                const BackdropWindow* playback = OpenPlayback();
                overPlayback = overPlayback || (playback && playback->isVisible());
            });
        quit->trigger();
        QVERIFY(!OpenPlayback() || !OpenPlayback()->isVisible());
        app.OnClose();
        QCOMPARE(mAlerts.alerts(), QStringList{"Could not save preferences."});
        QVERIFY(!overPlayback);
        SystemLog::SetCapture(false);
        disconnect(watch);
    }
};

REELMONT_TEST_MAIN(TestUnattended)
#include "tst_Unattended.moc"
