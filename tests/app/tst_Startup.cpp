#include "account/ConnectWindow.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "app/App.h"
#include "app/FileSocket.h"
#include "app/InstanceLock.h"
#include "base/Prefs.h"
#include "base/UserPaths.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT

    AlertCapture mAlerts;

    static QString prefsFile() { return Prefs::FolderFor("Reelmont") + "/Reelmont.prefs"; }
    static void writePrefs(const QByteArray& json) {
        QDir().mkpath(Prefs::FolderFor("Reelmont"));
        QFile f(prefsFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
    }
    static QString binary() { return QStringLiteral(REELMONT_BINARY_DIR "/bin/reelmont"); }
    static QString document(const QString& name) {
        const QString path = QDir::tempPath() + "/" + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("0\tfile:///x.mp4\t\tx.mp4\t100\t\t\t\t\t\t\t");
        return path;
    }
    static QString visibleFirstWindow() {
        if (OpenWindow<EULAWindow>() && OpenWindow<EULAWindow>()->isVisible())
            return "agreement";
        if (OpenWindow<ConnectWindow>() && OpenWindow<ConnectWindow>()->isVisible())
            return "connect";
        if (OpenWindow<LoginWindow>() && OpenWindow<LoginWindow>()->isVisible())
            return "login";
        return "none";
    }

private slots:
    void init() {
        QDir(Prefs::FolderFor("Reelmont")).removeRecursively();
        MessageBox::ClearCaptured();
    }
    void cleanup() {
        QApplication::closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A shutdown or a kill sends SIGTERM: the program closes as Quit does and its state is in
    // the preferences file. First: once a test has asked the application to exit, the stand-in
    // fixture's event loops return at once.
    void terminationSignalSavesPreferences() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        DemoService service;
        QVERIFY2(service.start(home.path()), qPrintable(service.errorString()));
        QString access, refresh;
        QVERIFY2(service.signIn(&access, &refresh), qPrintable(service.errorString()));
        const QString data = home.filePath(".local/share");
        QVERIFY(QDir().mkpath(data + "/Reelmont"));
        QFile prefs(data + "/Reelmont/Reelmont.prefs");
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(QJsonDocument(QJsonObject{{"eula_agree", true},
                                              {"access_token", access},
                                              {"refresh_token", refresh},
                                              {"playlist", "1\ta\t\tA\t100"}})
                        .toJson());
        prefs.close();
        QVERIFY(QDir().mkpath(home.filePath("run")));
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        program.setProcessEnvironment(env);
        program.start(binary(), {});
        QVERIFY(program.waitForStarted());
        // The main window checks for updates once it is open.
        QTRY_VERIFY_WITH_TIMEOUT(!service.requestedPaths("/api/ztvversion").isEmpty(), 30000);
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(prefs.open(QIODevice::ReadOnly));
        const QJsonObject saved = QJsonDocument::fromJson(prefs.readAll()).object();
        QVERIFY(saved.value("playlist").toString().startsWith("1\ta\t\tA\t100"));
        QCOMPARE(saved.value("winWidth").toInt(), 1200);
        QVERIFY(saved.contains("winTop"));
        QVERIFY(!saved.value("access_token").toString().isEmpty());
    }

    // A termination signal ends the program within a few seconds whatever is open: an alert over
    // the main window (a document that is not a playlist), and a save that fails at the end,
    // whose alert nobody would answer. The state is saved where it can be.
    void terminationSignalWithAnAlertOpen_data() {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("alert over the main window") << false;
        QTest::newRow("alert over the main window, save fails") << true;
    }
    void terminationSignalWithAnAlertOpen() {
        QFETCH(bool, saveFails);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        DemoService service;
        QVERIFY2(service.start(home.path()), qPrintable(service.errorString()));
        QString access, refresh;
        QVERIFY2(service.signIn(&access, &refresh), qPrintable(service.errorString()));
        const QString data = home.filePath(".local/share");
        QVERIFY(QDir().mkpath(data + "/Reelmont"));
        const QString prefsPath = data + "/Reelmont/Reelmont.prefs";
        QFile prefs(prefsPath);
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        prefs.write(QJsonDocument(QJsonObject{{"eula_agree", true},
                                              {"access_token", access},
                                              {"refresh_token", refresh}})
                        .toJson());
        prefs.close();
        QVERIFY(QDir().mkpath(home.filePath("run")));
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        const QString notAPlaylist = home.filePath("notes.txt");
        QFile notes(notAPlaylist);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a playlist");
        notes.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("XDG_DATA_HOME", data);
        env.insert("XDG_CACHE_HOME", home.filePath(".cache"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(binary(), {notAPlaylist});
        QVERIFY(program.waitForStarted());
        // The main window is open once it checks for updates; the alert follows at once.
        QTRY_VERIFY_WITH_TIMEOUT(!service.requestedPaths("/api/ztvversion").isEmpty(), 30000);
        QTest::qWait(500);
        QCOMPARE(program.state(), QProcess::Running);
        if (saveFails) {
            QVERIFY(QFile::remove(prefsPath));
            QVERIFY(QDir().mkpath(prefsPath));
        }
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(4000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "still running 4 s after SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The event loop ended it, not the last-resort deadline.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        if (!saveFails) {
            QVERIFY(prefs.open(QIODevice::ReadOnly));
            QVERIFY(QJsonDocument::fromJson(prefs.readAll()).object().contains("winTop"));
        }
    }

    void firstLaunch() {
        App app;
        app.OnOpen();
        QVERIFY(!app.QuitRequested());
        app.OnNewDocument();
        QVERIFY(!app.IsInitialRun());
        QCOMPARE(visibleFirstWindow(), QString("agreement"));
        QVERIFY(app.DocumentSocket() && app.DocumentSocket()->isListening());
        QVERIFY(QFileInfo::exists(App::SocketPath()));
        const QFileInfo content(app.ReelmontTemporaryItems());
        QVERIFY(content.isDir());
        QCOMPARE(content.fileName(), QString("ReelmontContent"));
        // Videos go to the user's cache; the lock and the socket follow the session, not TMPDIR.
        QCOMPARE(content.absoluteFilePath(),
                 qEnvironmentVariable("XDG_CACHE_HOME") + "/Reelmont/ReelmontContent");
        QCOMPARE(QFileInfo(App::SocketPath()).absolutePath(),
                 qEnvironmentVariable("XDG_RUNTIME_DIR") + "/reelmont");
        QVERIFY(
            QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/reelmont/Reelmont.lock"));
        QCOMPARE(content.permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(UserPaths::TemporaryFolder().ValueOr(QString())).permissions() & 0x0077,
                 QFileDevice::Permissions());
        QVERIFY(mAlerts.alerts().isEmpty());
    }

    void firstWindowFollowsPreferences_data() {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<QString>("window");
        QTest::newRow("corrupted file") << QByteArray("{\"eula_agree\":tr") << "agreement";
        QTest::newRow("agreed only") << QByteArray(R"({"eula_agree":true})") << "login";
        QTest::newRow("agreed, access token only")
            << QByteArray(R"({"eula_agree":true,"access_token":"a","refresh_token":null})")
            << "login";
        QTest::newRow("both tokens")
            << QByteArray(R"({"eula_agree":true,"access_token":"a","refresh_token":"r"})")
            << "connect";
        QTest::newRow("any stored value counts")
            << QByteArray(R"({"eula_agree":false,"access_token":"","refresh_token":0})")
            << "connect";
    }
    void firstWindowFollowsPreferences() {
        QFETCH(QByteArray, prefs);
        QFETCH(QString, window);
        writePrefs(prefs);
        App app;
        app.OnOpen();
        app.OnNewDocument();
        QCOMPARE(visibleFirstWindow(), window);
        app.OnClose();
        // Whatever was read, what is written back is valid JSON.
        QFile f(prefsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(f.readAll()).isObject());
    }

    void documentEvents() {
        App app;
        QSignalSpy changed(&app, &App::FileToOpenChanged);
        app.OnOpen(true);
        const QString first = document("first.rmpl"), second = document("second.rmpl");
        app.OnOpenDocument(first);
        QVERIFY(!app.IsInitialRun());
        QCOMPARE(app.FileToOpen(), first);
        QCOMPARE(visibleFirstWindow(), QString("agreement"));
        OpenWindow<EULAWindow>()->close();
        // Later documents only replace the waiting one; start-up does not run again.
        app.OnOpenDocument(second);
        app.OnNewDocument();
        QCOMPARE(visibleFirstWindow(), QString("none"));
        QCOMPARE(app.FileToOpen(), second);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(app.TakeFileToOpen(), second);
        QVERIFY(app.FileToOpen().isEmpty());
    }

    // Without a session runtime folder a private temporary folder is used. Its name is made by
    // mkdtemp, so another user who takes the old fixed name first stops nothing; every copy and
    // every later run finds the same folder through the record in the cache folder, until that
    // folder is no longer fit (gone, a link, open to others). With no place at all, the alert
    // says so, not that another copy runs, and what to do.
    void temporaryFolderFallback() {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        QTemporaryDir dir;
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(dir.path()));
        const QString record =
            qEnvironmentVariable("XDG_CACHE_HOME") + "/Reelmont/temporary-folder";
        QFile::remove(record);
        // Someone else's link where the old fixed name was.
        QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
        QVERIFY(QFile::link(dir.filePath("elsewhere"),
                            dir.filePath("reelmont-" + QString::number(getuid()))));
        QString folder;
        {
            App app;
            app.OnOpen();
            QVERIFY(!app.QuitRequested());
            QVERIFY(app.HoldsLock());
            folder = QFileInfo(App::SocketPath()).absolutePath();
            QVERIFY2(folder.startsWith(dir.filePath("reelmont-")), qPrintable(folder));
            QVERIFY(QFileInfo::exists(folder + "/Reelmont.lock"));
            QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
            QVERIFY(App::SocketPath().toUtf8().size() < 108);
            // A second copy looks in the same place and finds the lock taken.
            InstanceLock second(QStringLiteral("Reelmont"));
            QVERIFY(!second.TryEnter());
            QCOMPARE(UserPaths::RuntimeFolder().ValueOr(QString()), folder);
        }
        QVERIFY(mAlerts.alerts().isEmpty());
        // The next run uses it again; once it is unfit, a new one is made and recorded.
        QCOMPARE(UserPaths::TemporaryFolder().ValueOr(QString()), folder);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        const QString opened = UserPaths::TemporaryFolder().ValueOr(QString());
        QVERIFY(!opened.isEmpty() && opened != folder);
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QFile::link(dir.filePath("elsewhere"), folder));
        QCOMPARE(UserPaths::TemporaryFolder().ValueOr(QString()), opened);
        QVERIFY(QDir(opened).removeRecursively());
        QVERIFY(QFile::link(dir.filePath("elsewhere"), opened));
        const QString linked = UserPaths::TemporaryFolder().ValueOr(QString());
        QVERIFY(!linked.isEmpty() && linked != opened && QFileInfo(linked).isDir() &&
                !QFileInfo(linked).isSymLink());

        // No cache folder to record it in: the program says what to do.
        QFile blocker(dir.filePath("cache-is-a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker.fileName()));
        {
            App app;
            app.OnOpen();
            QVERIFY(app.QuitRequested());
            QCOMPARE(mAlerts.alerts().size(), 1);
            const QString alert = mAlerts.alerts().first();
            QVERIFY2(alert.startsWith("Reelmont cannot start because it has no private folder "
                                      "for its lock"),
                     qPrintable(alert));
            QVERIFY2(alert.contains("Set XDG_RUNTIME_DIR to a folder that only you can open"),
                     qPrintable(alert));
        }
        qputenv("XDG_CACHE_HOME", cache);
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }

    void relativeDocumentPathIsMadeAbsolute() {
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        App app;
        app.OnOpen(true);
        app.OnOpenDocument("relative.rmpl");
        QDir::setCurrent(before);
        QCOMPARE(app.FileToOpen(), QDir(QDir::tempPath()).absoluteFilePath("relative.rmpl"));
    }

    void secondCopyInProcessIsRefused() {
        App first;
        first.OnOpen();
        // The holder may take its own lock again.
        first.OnNewDocument();
        QVERIFY(!first.QuitRequested());
        QVERIFY(first.DocumentSocket()->isListening());
        App second;
        second.OnOpen();
        QVERIFY(second.QuitRequested());
        QVERIFY(!second.IsWaitingForOtherCopy());
        QCOMPARE(second.ExitCode(), 0);
        // The refused copy never read the preferences: at its end it writes none, and says
        // nothing of a save.
        QVERIFY(!second.OnClose());
        QVERIFY(!QFileInfo::exists(prefsFile()));
        QCOMPARE(mAlerts.alerts(),
                 QStringList{"You cannot have more than one copy of this app running!"});
    }

    // A person starts a second copy: once its alert is answered, the running copy's window comes
    // to the front. Two processes: this one runs the first copy, a copy of this test program
    // runs the second with a real alert and presses its button.
    void secondCopyBringsTheRunningWindowForward() {
        const char* child = "REELMONT_TEST_SECOND_COPY";
        if (qEnvironmentVariableIsSet(child)) {
            RealAlerts real;
            App second;
            second.OnOpen();
            QVERIFY(second.QuitRequested());
            QMessageBox* box =
                RealAlerts::waitFor("You cannot have more than one copy of this app running!");
            QVERIFY(box);
            QVERIFY(RealAlerts::press(box));
            QTRY_VERIFY(RealAlerts::open().isEmpty());
            QCOMPARE(second.ExitCode(), 0);
            return;
        }
        App first;
        first.OnOpen();
        first.OnNewDocument();
        QWidget* agreement = OpenWindow<EULAWindow>();
        QVERIFY(agreement && agreement->isVisible());
        // Something else has the keyboard, as another program's window would.
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(child, "1");
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::MergedChannels);
        copy.start(QCoreApplication::applicationFilePath(),
                   {"secondCopyBringsTheRunningWindowForward"});
        QVERIFY(copy.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(copy.state(), QProcess::NotRunning, 60000);
        QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                 copy.readAll().constData());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), agreement, 10000);
        QVERIFY(agreement->isVisible());
        QVERIFY(first.DocumentSocket()->isListening());
        QVERIFY(first.FileToOpen().isEmpty());
    }

private:
    static void withAndWithoutDocument() {
        QTest::addColumn<bool>("withDocument");
        QTest::newRow("with a document") << true;
        QTest::newRow("without") << false;
    }

private slots:
    // The copy that holds the lock does not listen (yet, or any more): the second copy waits a
    // while for it, then says why it ends instead of ending silently.
    void failedHandOverAlerts_data() { withAndWithoutDocument(); }
    void failedHandOverAlerts() {
        QFETCH(bool, withDocument);
        App first;
        first.OnOpen();
        QVERIFY(first.HoldsLock());
        App second;
        second.SetOtherCopyWait(300);
        second.OnOpen(withDocument);
        if (withDocument)
            second.OnOpenDocument(document("not handed over.rmpl"));
        QVERIFY(second.IsWaitingForOtherCopy());
        QVERIFY(!second.QuitRequested());
        QTRY_VERIFY_WITH_TIMEOUT(second.QuitRequested(), 5000);
        QCOMPARE(second.ExitCode(), 0);
        QVERIFY(!second.HoldsLock());
        QCOMPARE(mAlerts.alerts(),
                 QStringList{"You cannot have more than one copy of this app running!"});
    }

    // A copy still starting holds the lock before it listens: a second copy waiting for it hands
    // its document over as soon as it listens.
    void waitingCopyHandsOverOnceTheFirstListens() {
        App first;
        first.OnOpen();
        App second;
        second.OnOpen(true);
        const QString doc = document("late listener.rmpl");
        second.OnOpenDocument(doc);
        QVERIFY(second.IsWaitingForOtherCopy());
        first.OnNewDocument();
        QTRY_COMPARE_WITH_TIMEOUT(first.FileToOpen(), doc, 5000);
        QTRY_VERIFY(second.QuitRequested());
        QVERIFY(mAlerts.alerts().isEmpty());
    }

    // The running copy is closing when a second copy starts: it holds the lock but no longer
    // takes documents (flock(1) stands in for it; a real copy ends a termination signal at once
    // now, even when its save fails). The second waits, and once the first has ended it runs with
    // its document. Nothing is handed to a copy that would never open it.
    void secondCopyStartedWhileTheFirstIsClosing_data() { withAndWithoutDocument(); }
    void secondCopyStartedWhileTheFirstIsClosing() {
        QFETCH(bool, withDocument);
        QProcess first;
        // -o: the lock stays with flock, not with the command it waits for.
        first.start(QStringLiteral("flock"),
                    {"-o", UserPaths::RuntimeFolder().ValueOr(QString()) + "/Reelmont.lock",
                     "sleep", "120"});
        QVERIFY(first.waitForStarted());
        const auto lockTaken = [] {
            InstanceLock probe(QStringLiteral("Reelmont"));
            if (!probe.TryEnter())
                return true;
            probe.Leave();
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lockTaken(), 10000);

        App second;
        second.SetOtherCopyWait(60000);
        second.OnOpen(withDocument);
        const QString doc = document("started while closing.rmpl");
        if (withDocument)
            second.OnOpenDocument(doc);
        else
            second.OnNewDocument();
        QVERIFY(second.IsWaitingForOtherCopy());
        QVERIFY(!second.QuitRequested());

        // The first copy ends (and the command flock waits for with it).
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(first.processId()));
        QVERIFY(children.open(QIODevice::ReadOnly));
        const QList<QByteArray> childPids = children.readAll().trimmed().split(' ');
        first.kill();
        QVERIFY(first.waitForFinished(20000));
        for (const QByteArray& child : childPids)
            if (child.toInt() > 0)
                ::kill(pid_t(child.toInt()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(second.HoldsLock(), 10000);
        QVERIFY(!second.QuitRequested());
        QVERIFY(!second.IsInitialRun());
        QVERIFY(second.DocumentSocket() && second.DocumentSocket()->isListening());
        QCOMPARE(second.FileToOpen(), withDocument ? doc : QString());
        QVERIFY(mAlerts.alerts().isEmpty());
    }

    void secondCopyHandsItsDocumentOver() {
        App app;
        app.OnOpen();
        app.OnNewDocument();
        const QString doc = document("handed over.rmpl");
        QProcess copy;
        copy.start(binary(), {doc});
        QVERIFY(copy.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(app.FileToOpen(), doc, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(copy.state(), QProcess::NotRunning, 15000);
        QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY(mAlerts.alerts().isEmpty());
        QVERIFY(app.DocumentSocket()->isListening());
    }

    void socketMessages() {
        App app;
        app.OnOpen();
        app.OnNewDocument();
        const QString socket = App::SocketPath();

        // Messages that are not documents change nothing.
        for (const QByteArray& junk : {QByteArray("END"), QByteArray(), QByteArray("a\0b", 3),
                                       QByteArray(FileSocket::MaxMessage + 10, 'x')}) {
            QVERIFY(FileSocket::Send(socket, junk));
        }
        // A symbolic link is followed to its document; each message is taken whole.
        const QString target = document("target.rmpl");
        const QString link = QDir::tempPath() + "/link.rmpl";
        QVERIFY(QFile::link(target, link));
        QVERIFY(FileSocket::Send(socket, link.toUtf8()));
        QTRY_COMPARE(app.FileToOpen(), target);
        const QString unicode = QDir::tempPath() + "/Präsentation – Frühling.rmpl";
        QVERIFY(FileSocket::Send(socket, unicode.toUtf8()));
        QTRY_COMPARE(app.FileToOpen(), unicode);
        QVERIFY(app.DocumentSocket()->isListening());
    }

    void killedHolderLeavesNothingBehind() {
        QProcess holder;
        holder.start(binary(), {});
        QVERIFY(holder.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(App::SocketPath()), 20000);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        // The lock died with its holder and the stale socket file is replaced.
        QVERIFY(QFileInfo::exists(App::SocketPath()));
        App app;
        app.OnOpen();
        QVERIFY(!app.QuitRequested());
        app.OnNewDocument();
        QVERIFY(app.DocumentSocket()->isListening());
        const QString doc = document("after crash.rmpl");
        QVERIFY(FileSocket::Send(App::SocketPath(), doc.toUtf8()));
        QTRY_COMPARE(app.FileToOpen(), doc);
    }

    void closeSavesPreferences() {
        {
            App app;
            app.OnOpen();
            app.OnNewDocument();
            app.Context().prefs.Set(PrefKey::Autoplay, true);
            app.OnClose();
            QVERIFY(mAlerts.alerts().isEmpty());
            QVERIFY(!app.HoldsLock());
        }
        Prefs saved("Reelmont");
        QVERIFY(saved.Load());
        QCOMPARE(saved.Get(PrefKey::Autoplay).toBool(), true);

        cleanup();
        App app;
        app.OnOpen();
        app.OnNewDocument();
        QFile::remove(prefsFile());
        QVERIFY(QDir().mkpath(prefsFile())); // the save cannot succeed
        app.OnClose();
        QCOMPARE(mAlerts.alerts(), QStringList{"Could not save preferences."});
    }
};

REELMONT_TEST_MAIN(TestStartup)
#include "tst_Startup.moc"
