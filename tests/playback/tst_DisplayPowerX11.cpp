#include "base/SystemLog.h"
#include "playback/DisplayPower.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

namespace {

// Why the server could not be had; empty once it runs.
QString gNoServer;

// A headless Xorg (the dummy video driver) with DPMS: the driver gets the server's own DPMS
// handling from a preloaded shim (XorgDpmsShim.cpp). Prints its display number on stdout.
QString StartXorg(QProcess& xorg, const QString& folder) {
    const QString server = QStringLiteral("/usr/lib/xorg/Xorg");
    if (!QFile::exists(server))
        return QStringLiteral("Xorg is not installed (xserver-xorg-core)");
    if (!QFile::exists(QStringLiteral("/usr/lib/xorg/modules/drivers/dummy_drv.so")))
        return QStringLiteral("the dummy video driver is not installed (xserver-xorg-video-dummy)");
    QFile config(QDir(folder).filePath(QStringLiteral("xorg.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write xorg.conf");
    // No input devices and no console: the server needs neither to run.
    config.write("Section \"ServerFlags\"\n"
                 "  Option \"AutoAddDevices\" \"false\"\n"
                 "  Option \"AutoAddGPU\" \"false\"\n"
                 "  Option \"DontVTSwitch\" \"true\"\n"
                 "EndSection\n"
                 "Section \"Device\"\n  Identifier \"card\"\n  Driver \"dummy\"\n"
                 "  VideoRam 16384\nEndSection\n"
                 "Section \"Monitor\"\n  Identifier \"tv\"\n  HorizSync 5.0-1000.0\n"
                 "  VertRefresh 5.0-200.0\nEndSection\n"
                 "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"card\"\n"
                 "  Monitor \"tv\"\n  DefaultDepth 24\n"
                 "  SubSection \"Display\"\n    Depth 24\n    Virtual 1280 720\n"
                 "  EndSubSection\nEndSection\n");
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REELMONT_XORG_DPMS_SHIM));
    xorg.setProcessEnvironment(environment);
    xorg.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    const QString log = QDir(folder).filePath(QStringLiteral("xorg.log"));
    xorg.start(server,
               {QStringLiteral("-config"), config.fileName(), QStringLiteral("-logfile"), log,
                QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-novtswitch"),
                QStringLiteral("-sharevts")});
    if (!xorg.waitForReadyRead(30000)) {
        std::fprintf(stderr, "%s", xorg.readAllStandardError().constData());
        return QStringLiteral("Xorg did not start (its log: ") + log + QLatin1Char(')');
    }
    const QByteArray display = xorg.readLine().trimmed();
    qputenv("DISPLAY", ':' + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return QString();
}

// The server's DPMS state, read on a connection of the test's own.
struct Dpms {
    bool present = false;
    bool enabled = false;
    int level = -1;
};
Dpms ReadDpms() {
    Dpms state;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return state;
    int event = 0;
    int error = 0;
    state.present = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    CARD16 level = 0;
    BOOL enabled = False;
    if (state.present && DPMSInfo(display, &level, &enabled)) {
        state.level = level;
        state.enabled = enabled;
    }
    XCloseDisplay(display);
    return state;
}

void SetDpmsEnabled(bool on) {
    Display* display = XOpenDisplay(nullptr);
    QVERIFY(display);
    if (on)
        DPMSEnable(display);
    else
        DPMSDisable(display);
    XCloseDisplay(display);
}

} // namespace

// Sleep and wake on a real X server with DPMS.
class DisplayPowerX11Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!gNoServer.isEmpty())
            QSKIP(qPrintable(QStringLiteral("No X server with DPMS: ") + gNoServer));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(ReadDpms().present, "the server offers no DPMS");
        SystemLog::SetCapture(true);
    }

    // The display goes off and comes on again; the server's DPMS setting is what it was before,
    // also when DPMS was off (a forced level needs it on, so it is switched on for the night).
    void sleepsAndWakesThroughDpms_data() {
        QTest::addColumn<bool>("dpmsOn");
        QTest::newRow("DPMS on") << true;
        QTest::newRow("DPMS off") << false;
    }
    void sleepsAndWakesThroughDpms() {
        QFETCH(bool, dpmsOn);
        SetDpmsEnabled(dpmsOn);
        QCOMPARE(ReadDpms().enabled, dpmsOn);
        QCOMPARE(ReadDpms().level, int(DPMSModeOn));

        DisplayPower power(false);
        QSignalSpy answered(&power, &DisplayPower::DisplayAnswered);
        power.Sleep();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), true);
        QCOMPARE(answered.at(0).at(1).value<DisplayPower::Way>(), DisplayPower::Way::Dpms);
        QTRY_COMPARE(ReadDpms().level, int(DPMSModeOff));

        power.Wake();
        QCOMPARE(answered.size(), 2);
        QCOMPARE(answered.at(1).at(0).toBool(), false);
        QTRY_COMPARE(ReadDpms().level, int(DPMSModeOn));
        QCOMPARE(ReadDpms().enabled, dpmsOn);
        QVERIFY(SystemLog::Captured().isEmpty());
    }
};

int main(int argc, char* argv[]) {
    QTemporaryDir folder;
    QProcess xorg;
    gNoServer = StartXorg(xorg, folder.path());
    int result = 0;
    {
        // Without the server, the application still needs a platform to start on.
        if (!gNoServer.isEmpty())
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        DisplayPowerX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    xorg.terminate();
    xorg.waitForFinished(10000);
    return result;
}

#include "tst_DisplayPowerX11.moc"
