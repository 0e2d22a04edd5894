/*
 * Tests the command line in two ways: by calling CommandLine::Parse directly, and by running the
 * built program as a child process with every display variable removed. The parse rows map
 * argument lists to an action and the documents kept. The program rows check the exit code, both
 * output streams, and that the preferences folder, deleted first, is not created again. The last
 * case keeps a full App running with its lock, runs the program with printing and wrong options,
 * then sends a marker over the document socket. The marker must be the only file handed over and
 * the socket must still listen.
 */
#include "app/App.h"
#include "app/CommandLine.h"
#include "app/FileSocket.h"
#include "base/Prefs.h"
#include "support/AlertCapture.h"
#include "support/TestMain.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// The program's command line, run as the real program: printing options and wrong options end
// at once, need no display, and touch neither the preferences nor a running copy.
class TestCommandLine : public QObject {
    Q_OBJECT

    AlertCapture mAlerts;

    // Arguments written as one text, separated by "|".
    static QStringList list(const char* arguments) {
        const QString all = QString::fromUtf8(arguments);
        // Splitting an empty string would give one empty argument, so an empty list is returned
        // instead.
        return all.isEmpty() ? QStringList() : all.split(QLatin1Char('|'));
    }
    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }

    struct Result {
        int code = -1;
        QString out, err;
    };
    // Code stays -1 and both outputs stay empty when the child takes longer than 20 seconds or
    // crashes, so any expected exit code then fails to match.
    static Result run(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // No display of any kind: anything that reached the windowing system would fail.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(REELMONT_BINARY_DIR "/bin/reelmont"), arguments);
        Result result;
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.code = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("documents");
        using A = CommandLine::Parsed::Action;
        QTest::newRow("nothing") << list("") << static_cast<int>(A::Run) << list("");
        QTest::newRow("documents in order")
            << list("b.rmpl|/tmp/a b.ztvp") << static_cast<int>(A::Run)
            << list("b.rmpl|/tmp/a b.ztvp");
        // Once "--" is seen, every later argument is a document, "--help" included, and the "--"
        // itself is dropped.
        QTest::newRow("after --, dashes are documents")
            << list("a.rmpl|--|-x.rmpl|--help") << static_cast<int>(A::Run)
            << list("a.rmpl|-x.rmpl|--help");
        // Documents collected before --help are still reported alongside the Help action.
        QTest::newRow("help among documents")
            << list("a.rmpl|--help") << static_cast<int>(A::Help) << list("a.rmpl");
        QTest::newRow("short help") << list("-h") << static_cast<int>(A::Help) << list("");
        QTest::newRow("version") << list("--version") << static_cast<int>(A::Version) << list("");
        // An unknown option turns the whole line into an error and discards the documents already
        // seen.
        QTest::newRow("unknown option is no document")
            << list("a.rmpl|--fullscreen") << static_cast<int>(A::Error) << list("");
        // -platform gets no special treatment and is rejected like any other unknown option.
        QTest::newRow("Qt's own options are unknown too")
            << list("-platform|offscreen") << static_cast<int>(A::Error) << list("");
        // A single "-" is neither a document nor an option and ends in an error.
        QTest::newRow("a lone dash") << list("-") << static_cast<int>(A::Error) << list("");
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QStringList, documents);
        const CommandLine::Parsed parsed = CommandLine::Parse(arguments);
        QCOMPARE(static_cast<int>(parsed.action), action);
        QCOMPARE(parsed.documents, documents);
    }

    void program_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << list("--help") << 0 << text("Usage: reelmont [OPTION]...")
                              << QString();
        QTest::newRow("version") << list("--version") << 0 << text("Reelmont 2.2.0 build 300\n")
                                 << QString();
        // A wrong option writes nothing to stdout, while stderr carries the reason and the hint to
        // use --help.
        QTest::newRow("unknown option") << list("x.rmpl|--kiosk") << 2 << QString()
                                        << text("reelmont: unknown option '--kiosk'\n"
                                                "Try 'reelmont --help' for more information.\n");
    }
    void program() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const QString prefsFolder = Prefs::FolderFor(QStringLiteral("Reelmont"));
        // Deleting the folder first means its absence afterwards proves the child created no
        // preferences.
        QDir(prefsFolder).removeRecursively();

        const Result result = run(arguments);
        QCOMPARE(result.code, code);
        // Help output is long, so only its opening is compared as a prefix; an empty expectation
        // means no output at all.
        QVERIFY2(out.isEmpty() ? result.out.isEmpty() : result.out.startsWith(out),
                 qPrintable(result.out));
        QCOMPARE(result.err, err);
        QVERIFY(!QFileInfo::exists(prefsFolder));
    }

    // A running copy gets no document and keeps its socket while another is asked for --help.
    void runningCopyIsLeftAlone() {
        App app;
        app.OnOpen();
        app.OnNewDocument();
        QVERIFY(app.HoldsLock());
        QSignalSpy handedOver(&app, &App::FileToOpenChanged);
        for (const QStringList& arguments :
             {list("--version"), list("--help|a.rmpl"), list("a.rmpl|--bogus")}) {
            const Result result = run(arguments);
            // Code -1 from a hung or crashed child fails here, as does any code other than success
            // or usage error.
            QVERIFY(result.code == 0 || result.code == CommandLine::UsageError);
        }
        // A marker sent now arrives after anything the copies might have sent: it must be alone.
        const QString marker = QDir::tempPath() + QStringLiteral("/marker.rmpl");
        QVERIFY(FileSocket::Send(App::SocketPath(), marker.toUtf8()));
        // If a child had handed over a file, it would arrive before the marker and FileToOpen
        // would not equal the marker.
        QTRY_COMPARE(handedOver.count(), 1);
        QCOMPARE(app.FileToOpen(), marker);
        // The socket still listening shows that no child took it over or closed it.
        QVERIFY(app.DocumentSocket()->isListening());
        QVERIFY(mAlerts.alerts().isEmpty());
        app.OnClose();
        QApplication::closeAllWindows();
    }
};

REELMONT_TEST_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
