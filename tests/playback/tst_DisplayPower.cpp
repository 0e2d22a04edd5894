#include "base/SystemLog.h"
#include "playback/DisplayPower.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace {

// A desktop service on a connection of its own: records every call and answers as told (an
// empty answer is a plain reply).
class StandIn : public QDBusVirtualObject {
public:
    using Answer = std::function<QDBusMessage(const QDBusMessage&)>;
    QList<QDBusMessage> calls;

    StandIn(const QString& service, const QString& path, Answer answer = {})
        : mPath(path), mConnectionName(QStringLiteral("stand-in ") + service),
          mBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, mConnectionName)),
          mAnswer(std::move(answer)) {
        QVERIFY(mBus.registerVirtualObject(path, this));
        QVERIFY(mBus.registerService(service));
    }
    ~StandIn() override {
        mBus.unregisterObject(mPath);
        QDBusConnection::disconnectFromBus(mConnectionName);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        calls << message;
        QDBusMessage reply = mAnswer ? mAnswer(message) : QDBusMessage();
        bus.send(reply.type() == QDBusMessage::InvalidMessage ? message.createReply() : reply);
        return true;
    }
    QString introspect(const QString&) const override { return QString(); }

    QStringList Members() const {
        QStringList members;
        for (const QDBusMessage& call : calls)
            members << call.member();
        return members;
    }

private:
    QString mPath;
    QString mConnectionName;
    QDBusConnection mBus;
    Answer mAnswer;
};

// GNOME's display configuration: only its PowerSaveMode property can be set.
std::unique_ptr<StandIn> Gnome(QList<int>* modes) {
    return std::make_unique<StandIn>(
        QStringLiteral("org.gnome.Mutter.DisplayConfig"),
        QStringLiteral("/org/gnome/Mutter/DisplayConfig"), [modes](const QDBusMessage& call) {
            const QVariantList arguments = call.arguments();
            if (call.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
                call.member() != QLatin1String("Set") ||
                arguments.value(0).toString() != QLatin1String("org.gnome.Mutter.DisplayConfig") ||
                arguments.value(1).toString() != QLatin1String("PowerSaveMode"))
                return call.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                    QStringLiteral("no such property"));
            *modes << arguments.value(2).value<QDBusVariant>().variant().toInt();
            return QDBusMessage();
        });
}

// KDE's screen control; an older Plasma has no turnOn.
std::unique_ptr<StandIn> Kde(bool hasTurnOn) {
    return std::make_unique<StandIn>(
        QStringLiteral("org.kde.Solid.PowerManagement"),
        QStringLiteral("/org/kde/Solid/PowerManagement/Actions/DPMSControl"),
        [hasTurnOn](const QDBusMessage& call) {
            if (call.interface() ==
                    QLatin1String("org.kde.Solid.PowerManagement.Actions.DPMSControl") &&
                (call.member() == QLatin1String("turnOff") ||
                 (hasTurnOn && call.member() == QLatin1String("turnOn"))))
                return QDBusMessage();
            return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                         QStringLiteral("no such method"));
        });
}

using Way = DisplayPower::Way;

// Sleep then wake, each answered within the deadline; returns the ways answered.
QList<Way> SleepAndWake(DisplayPower& power) {
    QSignalSpy answered(&power, &DisplayPower::DisplayAnswered);
    QList<Way> ways;
    power.Sleep();
    if (!answered.wait(10000))
        return ways;
    ways << answered.takeFirst().at(1).value<Way>();
    power.Wake();
    if (!answered.wait(10000))
        return ways;
    ways << answered.takeFirst().at(1).value<Way>();
    return ways;
}

QStringList LogLinesWith(const QString& text) {
    return SystemLog::Captured().filter(text);
}

} // namespace

// Sleep and wake through the desktop's session bus (a bus of the test's own, with stand-in
// desktop services), and HDMI-CEC through the real libcec on a PC without an adapter. Run on an
// X server without DPMS (Xvfb) and under a Wayland compositor (weston).
class DisplayPowerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        SystemLog::SetCapture(true);
    }
    void init() { SystemLog::ClearCaptured(); }

    // Neither X server here offers DPMS: the desktop is asked.
    void noDpmsOnThisDisplay() {
        const QString platform = QGuiApplication::platformName();
        QVERIFY2(platform == QLatin1String("xcb") || platform == QLatin1String("wayland"),
                 qPrintable(platform));
        DisplayPower power(false);
        QSignalSpy answered(&power, &DisplayPower::DisplayAnswered);
        power.Sleep();
        QVERIFY(answered.wait(10000));
        QCOMPARE(answered.first().at(1).value<Way>(), Way::None);
    }

    // Each desktop is asked in its own words, GNOME first where both answer; with none, nothing
    // happens and the log says so once.
    void sleepsAndWakesThroughTheDesktop_data() {
        QTest::addColumn<bool>("gnome");
        QTest::addColumn<int>("kde"); // 0 none, 1 with turnOn, 2 an older one without
        QTest::addColumn<Way>("way");
        QTest::newRow("GNOME") << true << 0 << Way::Gnome;
        QTest::newRow("KDE") << false << 1 << Way::Kde;
        QTest::newRow("older KDE") << false << 2 << Way::Kde;
        QTest::newRow("GNOME and KDE") << true << 1 << Way::Gnome;
        QTest::newRow("none") << false << 0 << Way::None;
    }
    void sleepsAndWakesThroughTheDesktop() {
        QFETCH(bool, gnome);
        QFETCH(int, kde);
        QFETCH(Way, way);
        QList<int> gnomeModes;
        std::unique_ptr<StandIn> gnomeService = gnome ? Gnome(&gnomeModes) : nullptr;
        std::unique_ptr<StandIn> kdeService = kde ? Kde(kde == 1) : nullptr;
        std::unique_ptr<StandIn> screenSaver =
            kde == 2 ? std::make_unique<StandIn>(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                 QStringLiteral("/org/freedesktop/ScreenSaver"))
                     : nullptr;

        DisplayPower power(false);
        QCOMPARE(SleepAndWake(power), (QList<Way>{way, way}));
        QCOMPARE(SleepAndWake(power), (QList<Way>{way, way}));
        QVERIFY(!power.IsAsleep());

        if (gnome)
            QCOMPARE(gnomeModes, (QList<int>{3, 0, 3, 0}));
        if (kde && !gnome)
            QCOMPARE(kdeService->Members(),
                     (QStringList{"turnOff", "turnOn", "turnOff", "turnOn"}));
        if (kde && gnome)
            QVERIFY(kdeService->calls.isEmpty());
        if (kde == 2)
            QTRY_COMPARE(screenSaver->Members(),
                         (QStringList{"SimulateUserActivity", "SimulateUserActivity"}));
        QCOMPARE(LogLinesWith(QStringLiteral("display cannot be switched")).size(),
                 way == Way::None ? 1 : 0);
    }

    // Sleep and wake in quick turns: only the last request is answered, and it is what the
    // desktop was last told.
    void lastRequestWins() {
        QList<int> modes;
        auto gnome = Gnome(&modes);
        DisplayPower power(false);
        QSignalSpy answered(&power, &DisplayPower::DisplayAnswered);
        power.Sleep();
        power.Wake();
        power.Sleep();
        QVERIFY(answered.wait(10000));
        QTRY_COMPARE(modes, (QList<int>{3, 0, 3}));
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered.first().at(0).toBool(), true);
        QVERIFY(power.IsAsleep());
    }

    // HDMI-CEC on a PC without an adapter, or without libcec: the request never waits in the
    // window thread, the display is still switched, CEC answers "not confirmed", and the log says
    // once why, however often it is asked. With CEC off, nothing of it happens at all.
    void cecThatIsNotThere_data() {
        QTest::addColumn<bool>("useCec");
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("said");
        QTest::newRow("no adapter") << true << "libcec.so.6"
                                    << "no CEC adapter found";
        QTest::newRow("no library") << true << "libcec-that-is-not-there.so.6"
                                    << "libcec-that-is-not-there.so.6";
        QTest::newRow("CEC off") << false << "libcec.so.6" << QString();
    }
    void cecThatIsNotThere() {
        QFETCH(bool, useCec);
        QFETCH(QString, library);
        QFETCH(QString, said);
        if (library == QLatin1String("libcec.so.6") && !dlopen("libcec.so.6", RTLD_LAZY))
            QSKIP("libcec6 is not installed (scripts/install-deps.sh installs it)");
        QList<int> modes;
        auto gnome = Gnome(&modes);

        DisplayPower power(useCec, library);
        QSignalSpy cec(&power, &DisplayPower::CecAnswered);
        QElapsedTimer asking;
        asking.start();
        power.Sleep();
        power.Wake();
        QVERIFY2(asking.elapsed() < 200, qPrintable(QString::number(asking.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(modes, (QList<int>{3, 0}), 10000);
        if (!useCec) {
            QVERIFY(cec.isEmpty());
            QVERIFY(SystemLog::Captured().filter(QStringLiteral("CEC")).isEmpty());
            return;
        }
        // Both answers come (the Sleep's is dropped once Wake is asked); a later round too.
        QTRY_VERIFY_WITH_TIMEOUT(!cec.isEmpty() && !cec.last().at(0).toBool(), 20000);
        power.Sleep();
        QTRY_VERIFY_WITH_TIMEOUT(cec.last().at(0).toBool(), 20000);
        for (const QList<QVariant>& answer : cec)
            QCOMPARE(answer.at(1).toBool(), false);
        const QStringList lines = LogLinesWith(QStringLiteral("HDMI-CEC"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(said), qPrintable(lines.first()));
        QTRY_COMPARE(modes, (QList<int>{3, 0, 3}));
    }

    // The TV misses commands: each is sent again, 3 s apart, until the TV reports the state asked
    // for, at most three times; a TV that never does is logged and the adapter is opened afresh
    // for the next request. Waking powers the TV on and makes us its source. Against a stand-in
    // libcec (CecStandIn.cpp) at the real pace.
    void cecRetriesUntilTheTvReports_data() {
        QTest::addColumn<bool>("sleep");
        QTest::addColumn<int>("ignored");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("calls");
        QTest::newRow("wake at once")
            << false << 0 << true << "initialise open:stand-in on source status";
        QTest::newRow("standby on the third")
            << true << 2 << true
            << "initialise open:stand-in standby status standby status standby status";
        QTest::newRow("never") << true << 3 << false
                               << "initialise open:stand-in standby status standby status "
                                  "standby status close";
    }
    void cecRetriesUntilTheTvReports() {
        QFETCH(bool, sleep);
        QFETCH(int, ignored);
        QFETCH(bool, confirmed);
        QFETCH(QString, calls);
        void* standIn = dlopen(REELMONT_CEC_STANDIN, RTLD_NOW);
        QVERIFY2(standIn, dlerror());
        auto reset = reinterpret_cast<void (*)(int, int)>(dlsym(standIn, "cec_standin_reset"));
        auto called = reinterpret_cast<const char* (*)()>(dlsym(standIn, "cec_standin_calls"));
        QVERIFY(reset && called);
        reset(ignored, sleep ? 1 : 0);

        DisplayPower power(true, QStringLiteral(REELMONT_CEC_STANDIN));
        QSignalSpy cec(&power, &DisplayPower::CecAnswered);
        QElapsedTimer took;
        took.start();
        if (sleep)
            power.Sleep();
        else
            power.Wake();
        QVERIFY(cec.wait(20000));
        QCOMPARE(cec.first().at(0).toBool(), sleep);
        QCOMPARE(cec.first().at(1).toBool(), confirmed);
        QCOMPARE(QString::fromLatin1(called()).trimmed(), calls);
        // Each check comes a gap after its command (a coarse timer may fire 5 % early).
        const int checks = int(calls.count(QStringLiteral("status")));
        QVERIFY2(took.elapsed() >= checks * 2850, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(LogLinesWith(QStringLiteral("did not report")).size(), confirmed ? 0 : 1);
        dlclose(standIn);
    }
};

namespace {

// A session bus that belongs to the test: no desktop service on it but the stand-ins.
QString StartSessionBus(QProcess& daemon) {
    const QString config = QDir::temp().filePath(QStringLiteral("session-bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:tmpdir=" +
               QDir::tempPath().toUtf8() +
               "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"),
                  QStringLiteral("--nofork")});
    if (!daemon.waitForReadyRead(10000)) {
        std::fprintf(stderr, "%s", daemon.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(daemon.readLine().trimmed());
}

} // namespace

int main(int argc, char* argv[]) {
    // Before anything in the process connects to a session bus.
    QProcess daemon;
    const QString address = StartSessionBus(daemon);
    if (address.isEmpty()) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        DisplayPowerTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    daemon.terminate();
    daemon.waitForFinished(5000);
    return result;
}

#include "tst_DisplayPower.moc"
