// A person signs in and the service cannot be used: the program shows why and ends only once the
// alert has been answered. The application's own objects and windows, the stand-in over HTTPS,
// real alerts answered with the pointer, and the program's own event loop.
#include "account/ConnectWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "app/AccountFlow.h"
#include "app/App.h"
#include "base/Prefs.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Once the program's loop has been told to end, no later loop of the same process runs: each
// case runs in a copy of this test program of its own.
const char* kChildVariable = "REELMONT_TEST_SIGN_IN_END_CHILD";

const QString kNotConnected = QStringLiteral(
    "Could not connect to Brenlow server. Please check your Internet connection and try again.");
} // namespace

class TestSignInEnd : public QObject {
    Q_OBJECT

private slots:
    void alertIsReadBeforeTheEnd_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("not JSON") << "not json";
        QTest::newRow("dropped connection") << "drop";
    }
    void alertIsReadBeforeTheEnd() {
        QFETCH(QString, failure);
        if (!qEnvironmentVariableIsSet(kChildVariable)) {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("alertIsReadBeforeTheEnd:") + QTest::currentDataTag()});
            QVERIFY(process.waitForFinished(120000));
            QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                     process.readAll().constData());
            return;
        }

        DemoService service;
        QVERIFY2(service.start(QDir::homePath()), qPrintable(service.errorString()));
        // The agreement was accepted on an earlier run; no tokens: the sign-in window first.
        QDir().mkpath(Prefs::FolderFor("Reelmont"));
        QFile prefs(Prefs::FolderFor("Reelmont") + "/Reelmont.prefs");
        QVERIFY(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        prefs.write(QJsonDocument(QJsonObject{{"eula_agree", true}}).toJson());
        prefs.close();
        if (failure == "drop")
            QVERIFY(service.setOverride("POST", "/oauth/token", -1, {}, 0, true));
        else
            QVERIFY(service.setOverride(QJsonObject{{"method", "POST"},
                                                    {"path", "/oauth/token"},
                                                    {"status", 502},
                                                    {"body", "<html>Bad Gateway</html>"},
                                                    {"content_type", "text/html"}}));

        RealAlerts alerts;
        App app;
        app.OnOpen();
        app.OnNewDocument();
        QVERIFY(!app.QuitRequested());
        LoginWindow* login = app.Flow()->Login();
        QVERIFY(login && login->isVisible());
        login->findChild<QLineEdit*>("UserField")->setText(service.email());
        login->findChild<QLineEdit*>("PasswordField")->setText(service.password());
        QTest::mouseClick(login->findChild<QPushButton*>("ConnectButton"), Qt::LeftButton);

        QMessageBox* box = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<QMessageBox*> open = RealAlerts::open();
                box = open.isEmpty() ? nullptr : open.last();
                return box != nullptr;
            },
            15000));
        if (failure == "drop") {
            // What a person can do, then the connection's own reason.
            const QString advice = UserAuthenticator::ConnectionFailureText({});
            QVERIFY2(box->text().startsWith(advice) && box->text().size() > advice.size(),
                     qPrintable(box->text()));
        } else {
            QCOMPARE(box->text(), kNotConnected);
        }
        // The flow has gone as far as it goes before the answer; the program still runs.
        QTRY_VERIFY(!app.Flow()->Connecting());
        QCOMPARE(app.Authenticator()->state(), UserAuthenticator::State::Ended);
        QVERIFY(!app.QuitRequested());
        QVERIFY(box->isVisible());

        // The program's own loop runs until the alert is answered, and ends with status 0.
        QTimer::singleShot(0, box, [box] { RealAlerts::press(box); });
        QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(99); });
        const int status = QCoreApplication::exec();
        QCOMPARE(status, 0);
        QVERIFY(app.QuitRequested());
        QCOMPARE(app.ExitCode(), 0);
        QVERIFY(RealAlerts::open().isEmpty());
        QVERIFY(!app.OnClose());
    }
};

REELMONT_TEST_MAIN(TestSignInEnd)
#include "tst_SignInEnd.moc"
