#include "base/SystemLog.h"
#include "playback/ScreenAwake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>

// A helper process ends with the test, even one that crashes.
static void EndWithTheTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// A desktop's screen-saver service as the desktops run it: Inhibit hands out a cookie, the
// release method takes it back, and the inhibits of a caller that leaves the bus are dropped.
// It answers on a connection of its own, so the caller is a different bus client.
class StandInDesktop : public QDBusVirtualObject {
public:
    struct Inhibit {
        QString caller;
        QString interface;
        QVariantList arguments;
    };
    QHash<uint, Inhibit> held;
    int inhibits = 0;
    int releases = 0;

    StandInDesktop(const QString& service, const QString& path)
        : mPath(path), mConnectionName(QStringLiteral("stand-in ") + service),
          mBus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, mConnectionName)),
          mCallers(QString(), mBus, QDBusServiceWatcher::WatchForUnregistration) {
        QVERIFY(mBus.registerVirtualObject(path, this));
        QVERIFY(mBus.registerService(service));
        QObject::connect(&mCallers, &QDBusServiceWatcher::serviceUnregistered, &mCallers,
                         [this](const QString& caller) {
                             held.removeIf([&](QHash<uint, Inhibit>::iterator entry) {
                                 return entry->caller == caller;
                             });
                         });
    }
    ~StandInDesktop() override {
        mBus.unregisterObject(mPath);
        QDBusConnection::disconnectFromBus(mConnectionName);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
        if (message.member() == QLatin1String("Inhibit")) {
            const uint cookie = ++mLastCookie;
            ++inhibits;
            held.insert(cookie, {message.service(), message.interface(), message.arguments()});
            mCallers.addWatchedService(message.service());
            bus.send(message.createReply(QVariant::fromValue(cookie)));
            return true;
        }
        if (message.member().compare(QLatin1String("UnInhibit"), Qt::CaseInsensitive) == 0) {
            ++releases;
            held.remove(message.arguments().value(0).toUInt());
            bus.send(message.createReply());
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return QString(); }

private:
    QString mPath;
    QString mConnectionName;
    QDBusConnection mBus;
    QDBusServiceWatcher mCallers;
    uint mLastCookie = 40;
};

// The desktop's idle inhibit, against stand-in desktop services on a session bus of the test's
// own (started by main below).
class ScreenAwakeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        SystemLog::SetCapture(true);
    }

    // Each desktop's service is found and held with its own arguments, and let go at the end.
    void holdsAndReleasesEachDesktop_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("argumentCount");
        QTest::newRow("freedesktop (GNOME, KDE)") << "org.freedesktop.ScreenSaver"
                                                  << "/org/freedesktop/ScreenSaver" << 2;
        QTest::newRow("GNOME session manager") << "org.gnome.SessionManager"
                                               << "/org/gnome/SessionManager" << 4;
        QTest::newRow("Xfce") << "org.xfce.ScreenSaver"
                              << "/org/xfce/ScreenSaver" << 2;
        QTest::newRow("none") << QString() << QString() << 0;
    }
    void holdsAndReleasesEachDesktop() {
        QFETCH(QString, service);
        QFETCH(QString, path);
        QFETCH(int, argumentCount);
        std::unique_ptr<StandInDesktop> desktop;
        if (!service.isEmpty())
            desktop = std::make_unique<StandInDesktop>(service, path);

        ScreenAwake awake;
        QSignalSpy answered(&awake, &ScreenAwake::DesktopAnswered);
        awake.Hold();
        QVERIFY(answered.wait(10000));
        QCOMPARE(awake.DesktopService(), service);
        if (!desktop) {
            // Nothing to hold: said once in the log however often playback starts.
            awake.Release();
            awake.Hold();
            QVERIFY(answered.wait(10000));
            QCOMPARE(awake.DesktopService(), QString());
            QCOMPARE(SystemLog::Captured().size(), 1);
            return;
        }
        QCOMPARE(desktop->held.size(), 1);
        const StandInDesktop::Inhibit inhibit = desktop->held.begin().value();
        QCOMPARE(inhibit.interface, service);
        QCOMPARE(inhibit.arguments.size(), argumentCount);
        QVERIFY(!inhibit.arguments.first().toString().isEmpty());                           // who
        QVERIFY(!inhibit.arguments.value(argumentCount == 4 ? 2 : 1).toString().isEmpty()); // why
        if (argumentCount == 4) // GNOME: inhibit idleness only, no window
            QCOMPARE(inhibit.arguments.value(3).toUInt(), 8u);

        awake.Hold(); // already held: nothing more is asked
        awake.Release();
        QTRY_VERIFY(desktop->held.isEmpty());
        QCOMPARE(desktop->inhibits, 1);
        QCOMPARE(desktop->releases, 1);
    }

    // The window closes before the desktop answers: the cookie that arrives is given back, and a
    // Hold and Release in quick turns leaves nothing held either.
    void lateAnswerIsGivenBack() {
        StandInDesktop desktop(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"));
        auto* awake = new ScreenAwake;
        awake->Hold();
        delete awake;
        QTRY_COMPARE(desktop.releases, 1);
        QVERIFY(desktop.held.isEmpty());

        ScreenAwake again;
        QSignalSpy answered(&again, &ScreenAwake::DesktopAnswered);
        again.Hold();
        again.Release();
        again.Hold();
        QVERIFY(answered.wait(10000));
        QCOMPARE(desktop.held.size(), 1);
        QCOMPARE(desktop.inhibits, 2);
        again.Release();
        QTRY_VERIFY(desktop.held.isEmpty());
    }

    // A program killed while it holds the screen leaves the bus, and the desktop lets go.
    void deathReleases() {
        StandInDesktop desktop(QStringLiteral("org.freedesktop.ScreenSaver"),
                               QStringLiteral("/org/freedesktop/ScreenSaver"));
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EndWithTheTest(holder);
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-screen")});
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("held by org"),
                                 15000);
        QCOMPARE(desktop.held.size(), 1);
        QVERIFY(desktop.held.begin()->caller != QDBusConnection::sessionBus().baseService());

        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QTRY_VERIFY(desktop.held.isEmpty());
        QCOMPARE(desktop.releases, 0);
    }
};

namespace {

// A session bus that belongs to the test: no desktop service on it but the stand-ins, and none
// started on demand.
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
    EndWithTheTest(daemon);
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
    // The program that holds the screen and is killed (deathReleases).
    if (argc > 1 && qstrcmp(argv[1], "--hold-screen") == 0) {
        QGuiApplication app(argc, argv);
        ScreenAwake awake;
        QObject::connect(&awake, &ScreenAwake::DesktopAnswered, &awake, [&awake] {
            std::printf("held by %s\n", qPrintable(awake.DesktopService()));
            std::fflush(stdout);
        });
        awake.Hold();
        return app.exec();
    }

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
        ScreenAwakeTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    daemon.terminate();
    daemon.waitForFinished(5000);
    return result;
}

#include "tst_ScreenAwake.moc"
