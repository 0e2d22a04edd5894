// The preferences file under faults: a folder that refuses the save at close, a file that is
// garbage, a folder or huge, the program killed while it saves, and killed soon after a change.
#include "app/App.h"
#include "base/Prefs.h"
#include "support/AlertCapture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
const QString kCannotSave = QStringLiteral("Could not save preferences.");

QString folder() {
    return Prefs::FolderFor(QStringLiteral("Reelmont"));
}
QString prefsFile() {
    return folder() + QStringLiteral("/Reelmont.prefs");
}
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
// A playlist value big enough that a save takes a while, marked with its generation.
QString playlistOf(qint64 generation) {
    return QStringLiteral("1\tslug-%1\t\tTitle\t255\n").arg(generation).repeated(4000);
}

// Child mode: saves generation after generation, printing each one once it is on disk, until
// it is killed.
int RunSaver() {
    Prefs prefs(QStringLiteral("Reelmont"));
    prefs.Load();
    for (qint64 generation = prefs.Get(PrefKey::UserId).toString().toLongLong() + 1;;
         ++generation) {
        // Any text key carries the generation number.
        prefs.Set(PrefKey::UserId, QString::number(generation));
        prefs.Set(PrefKey::Playlist, playlistOf(generation));
        if (!prefs.Save())
            return 2;
        std::printf("%lld\n", static_cast<long long>(generation));
        std::fflush(stdout);
    }
}

QWidget* shownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Child mode: starts the program, accepts the licence agreement as a person would (scrolls it,
// presses "I Agree"), says so, and runs until it is killed.
int RunAgreeing() {
    App app;
    app.OnOpen();
    app.OnNewDocument();
    QWidget* eula = shownWindow(QStringLiteral("EULAWindow"));
    auto* text = eula ? eula->findChild<QTextBrowser*>(QStringLiteral("TextArea1")) : nullptr;
    auto* agree = eula ? eula->findChild<QAbstractButton*>(QStringLiteral("PushButton1")) : nullptr;
    if (!text || !agree)
        return 3;
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    if (!QTest::qWaitFor([agree] { return agree->isEnabled(); }, 10000))
        return 4;
    QTest::mouseClick(agree, Qt::LeftButton);
    std::printf("agreed\n");
    std::fflush(stdout);
    return QApplication::exec();
}

// Child mode: starts the program and prints which first window it shows.
int RunShowingFirstWindow() {
    App app;
    app.OnOpen();
    app.OnNewDocument();
    for (const char* name : {"EULAWindow", "LoginWindow", "ConnectWindow"})
        if (shownWindow(QLatin1String(name)))
            std::printf("%s\n", name);
    std::fflush(stdout);
    return 0;
}
} // namespace

class PrefsFaultsTest : public QObject {
    Q_OBJECT
    AlertCapture mAlerts;

    // Runs the program's start and end in this process: the store is loaded at start and saved
    // at close. Returns the alerts shown.
    QStringList startAndClose(const std::function<void()>& whileRunning = {}) {
        MessageBox::ClearCaptured();
        {
            App app;
            app.OnOpen();
            app.OnNewDocument();
            if (!app.QuitRequested()) {
                app.Context().prefs.Set(PrefKey::Autoplay, true);
                if (whileRunning)
                    whileRunning();
                app.OnClose();
            }
        }
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return mAlerts.alerts();
    }

private slots:
    void init() {
        QFile::remove(folder()); // a file in its place, left by a failed case
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
    }

    // The folder turns read-only while the program runs: the user is told, the old file stays.
    void readOnlyFolderAtClose() {
        const QByteArray old = R"({"autoplay":false,"name":"Harbourview","playlist":"1\tx"})";
        if (qEnvironmentVariableIsEmpty("REELMONT_FOLDER_MOUNTED_READ_ONLY")) {
            QVERIFY(writeAll(prefsFile(), old));
            if (geteuid() == 0) {
                // Root writes through permissions: make the folder a read-only mount in a mount
                // namespace of its own and run this case again in there.
                const QString self = QCoreApplication::applicationFilePath();
                QProcess child;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("REELMONT_FOLDER_MOUNTED_READ_ONLY"),
                           QStringLiteral("1"));
                child.setProcessEnvironment(env);
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                const QString script = QStringLiteral(
                    "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" \"$1\" || exit "
                    "77; shift; exec \"$@\"");
                child.start(QStringLiteral("unshare"),
                            {QStringLiteral("-m"), QStringLiteral("--propagation"),
                             QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                             script, QStringLiteral("sh"), folder(), self,
                             QStringLiteral("readOnlyFolderAtClose")});
                QVERIFY(child.waitForFinished(60000));
                if (child.exitCode() == 77 || child.error() == QProcess::FailedToStart)
                    QSKIP("cannot make a folder read-only for root here (no mount namespace)");
                QCOMPARE(child.exitCode(), 0);
            } else {
                QVERIFY(QFile::setPermissions(folder(),
                                              QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                const QStringList alerts = startAndClose();
                QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
                QCOMPARE(alerts, QStringList{kCannotSave});
            }
            QCOMPARE(readAll(prefsFile()), old);
            return;
        }
        // In the namespace: the folder is read-only from here on.
        QVERIFY(!writeAll(folder() + QStringLiteral("/probe"), "x"));
        QCOMPARE(startAndClose(), QStringList{kCannotSave});
        const QString reason = MessageBox::CapturedReasons().value(0);
        QVERIFY2(reason.contains(QStringLiteral("not writable")), qPrintable(reason));
        QCOMPARE(readAll(prefsFile()), old);
    }

    // The alert keeps its text; the reason (the file and what went wrong) follows under it as
    // plain text. The data folder is a plain file here, which stops root too.
    void reasonFollowsTheAlertAtClose() {
        QVERIFY(QDir(folder()).removeRecursively());
        QVERIFY(writeAll(folder(), "not a folder"));
        RealAlerts real;
        {
            App app;
            app.OnOpen();
            app.OnNewDocument();
            app.Context().prefs.Set(PrefKey::Autoplay, true);
            QVERIFY(app.OnClose()); // the alert waits for its answer
            QMessageBox* box = RealAlerts::waitFor(kCannotSave);
            QVERIFY(box);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            const QString reason = box->informativeText();
            QVERIFY2(reason.contains(QDir::toNativeSeparators(prefsFile())), qPrintable(reason));
            QVERIFY2(reason.contains(QStringLiteral("Not a directory")), qPrintable(reason));
            QVERIFY(app.HoldsLock());
            QVERIFY(RealAlerts::press(box));
            QTRY_VERIFY(!app.HoldsLock());
        }
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A power cut soon after a change: the program accepts the licence, the change reaches the
    // disk by itself within a second or two, the program is killed, and the next start goes on
    // from there instead of asking for the agreement again.
    void changeSurvivesAKill() {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("REELMONT_PREFS_CHILD"), QStringLiteral("agree"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForStarted());
        const bool answered = QTest::qWaitFor(
            [&program] { return program.canReadLine() || program.state() == QProcess::NotRunning; },
            60000);
        QVERIFY2(answered && program.canReadLine(),
                 qPrintable(QStringLiteral("no answer; exit code %1").arg(program.exitCode())));
        QCOMPARE(program.readLine().trimmed(), QByteArray("agreed"));
        QElapsedTimer since;
        since.start();
        const auto agreed = [] {
            return QJsonDocument::fromJson(readAll(prefsFile()))
                .object()
                .value(QStringLiteral("eula_agree"))
                .toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(agreed(), 15000);
        qInfo("the change was on disk %lld ms after it was made", since.elapsed());
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        QProcess again;
        env.insert(QStringLiteral("REELMONT_PREFS_CHILD"), QStringLiteral("first window"));
        again.setProcessEnvironment(env);
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        again.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(again.waitForFinished(60000));
        QCOMPARE(again.readAllStandardOutput().trimmed(), QByteArray("LoginWindow"));
    }

    // A damaged store: the program starts (as on a first run), and the close writes a sound file
    // where one can be written.
    void damagedStoreAtStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("truncated JSON") << "truncated" << true;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("huge") << "huge" << true;
    }
    void damagedStoreAtStart() {
        QFETCH(QString, damage);
        QFETCH(bool, replaced);
        if (damage == QLatin1String("garbage")) {
            QVERIFY(writeAll(prefsFile(), QByteArray("\x00\xff\x13garbage\x7f", 12)));
        } else if (damage == QLatin1String("truncated")) {
            QVERIFY(writeAll(prefsFile(), "{\"name\":\"Harbourview\",\"playlist\":\"1\\tx"));
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(prefsFile()));
        } else {
            // Sparse: 8 GB on no disk space. Reading it whole would take all memory.
            QFile f(prefsFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(qint64(8) << 30));
        }
        QElapsedTimer took;
        took.start();
        const QStringList alerts = startAndClose();
        QVERIFY2(took.elapsed() < 20000, "the start read the whole file");
        if (replaced) {
            QCOMPARE(alerts, QStringList());
            const QJsonDocument doc = QJsonDocument::fromJson(readAll(prefsFile()));
            QVERIFY(doc.isObject());
            QCOMPARE(doc.object().value(QStringLiteral("autoplay")).toBool(), true);
        } else {
            QCOMPARE(alerts, QStringList{kCannotSave});
            QVERIFY(QFileInfo(prefsFile()).isDir());
        }
    }

    // A store that is there but cannot be read may hold the playlist and the tokens: the program
    // starts as on a first run, and at close says it could not save instead of replacing it.
    void unreadableStoreIsKept_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no permission") << "permission";
        QTest::newRow("read error") << "io";
    }
    void unreadableStoreIsKept() {
        QFETCH(QString, kind);
        const QByteArray old = R"({"autoplay":false,"name":"Harbourview","playlist":"1\tx"})";
        if (kind == QLatin1String("permission")) {
            if (geteuid() == 0) {
                // Root reads through permissions: run this row again as an ordinary user, in
                // this test's own folders handed to that user for the time.
                const QString world = QFileInfo(QDir::homePath()).absolutePath();
                const auto handTo = [&world](const QString& owner) {
                    return QProcess::execute(QStringLiteral("chown"),
                                             {QStringLiteral("-R"), owner, world}) == 0;
                };
                if (!handTo(QStringLiteral("65534:65534")))
                    QSKIP("cannot hand the test's folders to another user here");
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedChannels);
                child.start(QStringLiteral("setpriv"),
                            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"),
                             QCoreApplication::applicationFilePath(),
                             QStringLiteral("unreadableStoreIsKept:no permission")});
                const bool finished = child.waitForFinished(60000);
                QVERIFY(handTo(QStringLiteral("0:0")));
                if (child.error() == QProcess::FailedToStart)
                    QSKIP("setpriv is not available");
                QVERIFY(finished);
                QCOMPARE(child.exitCode(), 0);
                return;
            }
            QVERIFY(writeAll(prefsFile(), old));
            QVERIFY(QFile::setPermissions(prefsFile(), QFileDevice::WriteOwner));
        } else {
            // Opens, but every read fails (nothing is mapped at address 0).
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), prefsFile()));
        }
        QCOMPARE(startAndClose(), QStringList{kCannotSave});
        if (kind == QLatin1String("permission")) {
            QVERIFY(QFile::setPermissions(prefsFile(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(readAll(prefsFile()), old);
        } else {
            QCOMPARE(QFileInfo(prefsFile()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
        }
    }

    // Killed in the middle of saving, again and again: the file is always the old store or the
    // new one, never a broken one, and never older than the last save that finished.
    void killedWhileSaving() {
        for (int round = 0; round < 12; ++round) {
            QProcess saver;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("REELMONT_PREFS_SAVER"), QStringLiteral("1"));
            saver.setProcessEnvironment(env);
            saver.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(saver.waitForStarted());
            // Let it finish a few saves (more each round), then kill it mid-way through another.
            qint64 lastDone = 0;
            const int saves = 1 + round % 4;
            for (int seen = 0; seen < saves;) {
                QVERIFY2(saver.waitForReadyRead(20000), "the saver stopped saving");
                while (saver.canReadLine()) {
                    lastDone = saver.readLine().trimmed().toLongLong();
                    ++seen;
                }
            }
            QTest::qWait(round * 3 % 17);
            ::kill(pid_t(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));
            lastDone = qMax(lastDone, saver.readAll().split('\n').first().toLongLong());

            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(readAll(prefsFile()), &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
            const qint64 generation =
                doc.object().value(QStringLiteral("userid")).toString().toLongLong();
            QVERIFY2(generation >= lastDone,
                     qPrintable(QStringLiteral("%1 < %2").arg(generation).arg(lastDone)));
            QCOMPARE(doc.object().value(QStringLiteral("playlist")).toString(),
                     playlistOf(generation));
        }
    }
};

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsEmpty("REELMONT_PREFS_SAVER")) {
        QCoreApplication app(argc, argv);
        return RunSaver();
    }
    QApplication app(argc, argv);
    const QByteArray child = qgetenv("REELMONT_PREFS_CHILD");
    if (child == "agree")
        return RunAgreeing();
    if (child == "first window")
        return RunShowingFirstWindow();
    PrefsFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PrefsFaults.moc"
