// The opening hours at run time, with the program's own main window and playback windows, the
// stand-in over HTTPS, real clips decoded under X and the X server's own screen saver: automatic
// playback keeps to the hours on a clock the test moves, a programme started by hand does not.
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "editor/MainWindow.h"
#include "editor/OpeningHoursLabel.h"
#include "playback/BackdropWindow.h"
#include "playback/ContentDownloads.h"
#include "playback/FileContainer.h"
#include "playback/MovieWatch.h"
#include "playback/OpeningSchedule.h"
#include "playback/ScreenAwake.h"
#include "playback/ServiceVideoContainer.h"
#include "support/AlertCapture.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"
#include "support/TestWindows.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
// Would rewrite the QMetaType::Bool of the generated meta-object code.
#undef Bool

using namespace Qt::StringLiterals;

// systemd's time service as the main window sees it on the system bus.
class TimeServiceStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
    Q_PROPERTY(bool NTPSynchronized READ synchronised)
public:
    bool synchronised() const { return mSynchronised; }
    bool mSynchronised = true;
};

class OpeningHoursPlaybackTest : public QObject {
    Q_OBJECT

    DemoService mService;
    TestClock mClock;
    std::unique_ptr<ServiceContext> mContext;
    std::unique_ptr<TestWindows> mWindows;
    AlertCapture mAlerts;
    QProcess mSystemBus;
    TimeServiceStandIn mTimeService;
    QString mClip;
    QPointer<MainWindow> mMain;

    static constexpr int CheckMs = 200;
    static constexpr auto ServiceSlug = "brushing-flossing-basics";

    // Monday 1 June 2026 (the hours are in UTC, the tests' zone).
    void setWall(int hour, int minute, int second = 0) {
        mClock.StepWall(mClock.WallNow().msecsTo(
            QDateTime(QDate(2026, 6, 1), QTime(hour, minute, second), Qt::UTC)));
    }
    static Display* display() {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        return x11 ? x11->display() : nullptr;
    }
    static int saverState() {
        XScreenSaverInfo info{};
        XScreenSaverQueryInfo(display(), XDefaultRootWindow(display()), &info);
        return info.state;
    }
    static QString contentFile() {
        return ServiceVideoContainer::ContentFolder() + u"/"_s + QLatin1String(ServiceSlug) +
               u".mp4"_s;
    }
    static bool screenHeld(BackdropWindow* window) {
        auto* awake = window->findChild<ScreenAwake*>();
        return awake && awake->IsHeld();
    }
    static int visiblePlaybackWindows() {
        int n = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            n += qobject_cast<BackdropWindow*>(window) && window->isVisible();
        return n;
    }
    // The automatic programme of `window` is playing its local movie in row `row`.
    static bool playing(BackdropWindow* window, int row) {
        return window && window->isVisible() && !window->IsHeldBack() && window->FilePlayer() &&
               window->CurrentSegment() == row;
    }
    // Its movie plays, in the window that was started, holding the screen.
    static bool playingByHand(BackdropWindow* window) {
        FileContainer* player = window ? window->FilePlayer() : nullptr;
        return window && window->isVisible() && !window->IsHeldBack() && screenHeld(window) &&
               player && player->MovieStatus() == MovieWatch::Playing;
    }
    // The schedule has compared the hours with the clock `count` more times.
    static void waitForChecks(MainWindow* main, int count) {
        QSignalSpy checks(main->Schedule()->findChild<QTimer*>(u"OpeningHoursTimer"_s),
                          &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(checks.size() >= count, 10000);
    }
    MainWindow* openMain() {
        mMain = new MainWindow(mWindows->context());
        mMain->show();
        return mMain;
    }
    static void press(Qt::Key key) {
        QTest::keyPress(OpenPlayback(), key);
        QTest::qWait(100);
        if (BackdropWindow* window = OpenPlayback())
            QTest::keyRelease(window, key);
    }
    QString fileRow(const QString& title) const {
        return u"0\t"_s + QUrl::fromLocalFile(mClip).toString() + u"\t\t"_s + title +
               u"\t100\t0\t\t\t\t\t\t"_s;
    }

private slots:
    void initTestCase() {
        qputenv("REELMONT_TEST_HOURS_CHECK_MS", QByteArray::number(CheckMs));
        QCOMPARE(OpeningSchedule::CheckIntervalMs(), CheckMs);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
        mContext = std::make_unique<ServiceContext>(
            ServiceContext{mService.context().settings, TestPrefs::Store(), mClock});
        mWindows = std::make_unique<TestWindows>(*mContext);
        mClip = Clips::Make(2, 320, 180);
        QVERIFY(!mClip.isEmpty());

        // A bus of the test's own as the system bus, with the time service on it (a bus of the
        // system kind wants a system's policy files).
        const QString config = QDir::temp().filePath(u"system-bus.conf"_s);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=" +
                   QDir::tempPath().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // Ends with the test, also when it dies.
        mSystemBus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        mSystemBus.start(u"dbus-daemon"_s,
                         {u"--config-file="_s + config, u"--print-address=1"_s, u"--nofork"_s});
        QVERIFY(mSystemBus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(mSystemBus.readLine().trimmed());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        QDBusConnection standIn = QDBusConnection::connectToBus(address, u"time-service"_s);
        QVERIFY(standIn.isConnected());
        QVERIFY(standIn.registerObject(u"/org/freedesktop/timedate1"_s, &mTimeService,
                                       QDBusConnection::ExportAllProperties));
        QVERIFY(standIn.registerService(u"org.freedesktop.timedate1"_s));

        // The X server's saver comes on after 3 s without input, unless playback holds it off.
        QVERIFY2(display(), "needs an X display");
        XSetScreenSaver(display(), 3, 0, DontPreferBlanking, AllowExposures);
        XFlush(display());
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(u"time-service"_s);
        mSystemBus.terminate();
        mSystemBus.waitForFinished(5000);
    }
    void init() {
        QVERIFY(mService.reset());
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        Prefs& prefs = TestPrefs::Store();
        prefs.Set(PrefKey::AccessToken, access);
        prefs.Set(PrefKey::RefreshToken, refresh);
        prefs.Set(PrefKey::Autoplay, true);
        prefs.Set(PrefKey::OpeningHours, u"Mo-Fr 10:00-18:00"_s);
        QDir(ServiceVideoContainer::ContentFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(ServiceVideoContainer::ContentFolder()));
        QVERIFY(mService.clearLog());
        mTimeService.mSynchronised = true;
        MessageBox::ClearCaptured();
    }
    void cleanup() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<BackdropWindow*>(window))
                window->close();
        QTRY_VERIFY(!OpenPlayback());
        delete mMain;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Started before the opening with automatic playback on: black, nothing plays or downloads,
    // the screen is let go (the X saver comes on) and nothing asks for a person. Half an hour
    // before the opening the service video comes in; at the opening the programme starts by
    // itself, first row first, without fetching it again.
    void closedAtStartThenOpensByItself() {
        TestPrefs::Store().Set(PrefKey::Playlist,
                               QStringList{fileRow(u"First"_s), fileRow(u"Second"_s),
                                           u"1\t"_s + QLatin1String(ServiceSlug) +
                                               u"\t\tBrushing\t100\t0\t\t\t\t\t\t"_s}
                                   .join(u'\n'));
        setWall(9, 0);
        MainWindow* main = openMain();
        QSignalSpy sleep(main, &MainWindow::DisplaySleepWanted);
        auto* line = main->findChild<OpeningHoursLabel*>(u"OpeningHoursLabel"_s);
        QVERIFY(line);
        QCOMPARE(line->text(), u"Closed \u2014 screen on at 10:00"_s);

        QTRY_VERIFY_WITH_TIMEOUT(OpenPlayback() && OpenPlayback()->isVisible(), 10000);
        QPointer<BackdropWindow> dark = OpenPlayback();
        QVERIFY(dark->IsHeldBack());
        QVERIFY(!main->isVisible());
        QCOMPARE(sleep.size(), 1);
        QCOMPARE(sleep.last().first().toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(saverState(), ScreenSaverOn, 15000);
        QVERIFY(!screenHeld(dark));
        QCOMPARE(dark->CurrentSegment(), -1);
        QVERIFY(!dark->FilePlayer() && !dark->Stage() && !dark->Downloads());
        QVERIFY(mService.requestedPaths(u"/zunotv/"_s).isEmpty());
        QCOMPARE(mAlerts.alerts(), QStringList());
        QVERIFY(!QApplication::activeModalWidget());

        // 09:31: the content is made ready behind the black screen.
        mClock.Advance(31 * 60 * 1000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(contentFile()), 30000);
        QCOMPARE(mService.requestedPaths(u"/zunotv/"_s).size(), 1);
        QVERIFY(dark && dark->isVisible() && dark->IsHeldBack());

        // 10:00: the programme, from its first row, at the first check after the opening.
        mClock.Advance(29 * 60 * 1000);
        waitForChecks(main, 1);
        QVERIFY(OpenPlayback() && !OpenPlayback()->IsHeldBack());
        QTRY_VERIFY_WITH_TIMEOUT(playing(OpenPlayback(), 0), 15000);
        BackdropWindow* programme = OpenPlayback();
        QVERIFY(!dark || !dark->isVisible());
        QCOMPARE(visiblePlaybackWindows(), 1);
        QVERIFY(!main->isVisible());
        QVERIFY(screenHeld(programme));
        QCOMPARE(sleep.last().first().toBool(), false);
        QTRY_COMPARE(line->text(), u"Open now \u2014 screen off at 18:00"_s);
        // Its own download step finds the video in: not fetched again.
        QTRY_VERIFY_WITH_TIMEOUT(
            programme->Downloads() && !programme->Downloads()->IsAskingForToken(), 15000);
        QCOMPARE(programme->Downloads()->StartedCount(), 0);
        QCOMPARE(mService.requestedPaths(u"/zunotv/"_s).size(), 1);
        QCOMPARE(mAlerts.alerts(), QStringList());
    }

    // The closing ends the automatic programme (black, the screen let go). A person who comes
    // back with Escape and presses play while closed gets the programme, and it plays on, past
    // the checks and the hours. One started by hand before the closing plays on past it.
    void closingEndsOnlyTheAutomaticProgramme() {
        TestPrefs::Store().Set(PrefKey::Playlist, fileRow(u"Only"_s));
        setWall(17, 59, 50);
        MainWindow* main = openMain();
        QSignalSpy sleep(main, &MainWindow::DisplaySleepWanted);
        QTRY_VERIFY_WITH_TIMEOUT(playing(OpenPlayback(), 0), 15000);
        QPointer<BackdropWindow> programme = OpenPlayback();

        mClock.Advance(20 * 1000);
        waitForChecks(main, 1);
        QVERIFY(OpenPlayback() && OpenPlayback()->IsHeldBack());
        QTRY_VERIFY(!programme);
        QPointer<BackdropWindow> dark = OpenPlayback();
        QVERIFY(!screenHeld(dark));
        QVERIFY(!main->isVisible());
        QCOMPARE(sleep.last().first().toBool(), true);

        // A person at the screen in the evening.
        press(Qt::Key_Escape);
        QTRY_VERIFY(main->isVisible());
        QTRY_VERIFY(!dark);
        QCOMPARE(sleep.last().first().toBool(), false);
        QTest::mouseClick(main->findChild<QWidget*>(u"newPlayButton"_s), Qt::LeftButton, {},
                          QPoint(5, 5));
        QPointer<BackdropWindow> byHand = OpenPlayback();
        QVERIFY(byHand && !byHand->IsHeldBack());
        QTRY_VERIFY_WITH_TIMEOUT(playingByHand(byHand), 15000);
        mClock.Advance(3600 * 1000);
        waitForChecks(main, 3);
        QVERIFY(playingByHand(byHand));
        QCOMPARE(visiblePlaybackWindows(), 1);
        press(Qt::Key_Escape);
        QTRY_VERIFY(!byHand);

        // Started by hand while open, it plays on past the closing.
        TestPrefs::Store().Set(PrefKey::Autoplay, false);
        setWall(17, 59, 50);
        QTRY_COMPARE(main->Schedule()->IsOpen(), true);
        QTest::mouseClick(main->findChild<QWidget*>(u"newPlayButton"_s), Qt::LeftButton, {},
                          QPoint(5, 5));
        byHand = OpenPlayback();
        QTRY_VERIFY_WITH_TIMEOUT(playingByHand(byHand), 15000);
        QSignalSpy closed(main->Schedule(), &OpeningSchedule::Closed);
        mClock.Advance(20 * 1000);
        QTRY_COMPARE(closed.size(), 1);
        waitForChecks(main, 3);
        QVERIFY(playingByHand(byHand));
        QCOMPARE(visiblePlaybackWindows(), 1);
        QCOMPARE(mAlerts.alerts(), QStringList());
    }

    // The quiet line: hidden without hours, the state and the next change with them, and the
    // clock warning only where hours are set and the time service says the clock is not kept.
    void statusLineAndClockWarning_data() {
        QTest::addColumn<QString>("hours");
        QTest::addColumn<bool>("synchronised");
        QTest::addColumn<QString>("expected");
        const QString closed = u"Closed \u2014 screen on at 10:00"_s;
        QTest::newRow("no hours, clock not kept") << QString() << false << QString();
        QTest::newRow("hours, clock kept") << u"Mo-Fr 10:00-18:00"_s << true << closed;
        QTest::newRow("hours, clock not kept")
            << u"Mo-Fr 10:00-18:00"_s << false
            << closed + u'\n' + OpeningHoursLabel::ClockNotSynchronisedText();
    }
    void statusLineAndClockWarning() {
        QFETCH(QString, hours);
        QFETCH(bool, synchronised);
        QFETCH(QString, expected);
        TestPrefs::Store().Set(PrefKey::Autoplay, false);
        TestPrefs::Store().Set(PrefKey::OpeningHours, hours);
        mTimeService.mSynchronised = synchronised;
        setWall(9, 0);
        MainWindow* main = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        auto* line = main->findChild<OpeningHoursLabel*>(u"OpeningHoursLabel"_s);
        if (expected.isEmpty()) {
            QVERIFY(!line->isVisible());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), expected, 10000);
        QVERIFY(line->isVisible());
    }
};

REELMONT_TEST_MAIN(OpeningHoursPlaybackTest)
#include "tst_OpeningHoursPlayback.moc"
