// The offline mark ends as soon as the service is known to be back: any real answer from it, or
// the mark's "Try now". The checks keep their real 15 s interval here, so a mark that goes within
// a few seconds went because of the answer, not the schedule.
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "editor/OfflineLabel.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "support/DemoService.h"
#include "support/TestMain.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

class TestOfflineRecovery : public QObject {
    Q_OBJECT
    DemoService mService;
    UserAuthenticator mAuth{mService.context()};
    QWidget mWindow;
    OfflineLabel* mLabel = nullptr;

    QStringList validations() { return mService.requestedPaths("/api/user-zunotv"); }
    QPushButton* tryNow() { return mLabel->findChild<QPushButton*>("OfflineTryNowButton"); }

    // Opens with stored tokens while nothing listens on the service's port, then lets the
    // service be reached again: the mark shows, the next check is the full 15 s away.
    void openOfflineThenServiceBack() {
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        TestPrefs::Store().Set(PrefKey::RefreshToken, refresh);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        mService.context().settings.serviceHost = QStringLiteral("127.0.0.1:%1").arg(closedPort);
        mAuth.ConnectWindowOpened();
        QTRY_VERIFY_WITH_TIMEOUT(mAuth.IsOffline(), 10000);
        QVERIFY(mLabel->isVisible());
        QVERIFY2(mAuth.NextCheckInMs() > 12000, qPrintable(QString::number(mAuth.NextCheckInMs())));
        mService.context().settings.serviceHost = mService.host();
        QVERIFY(mService.clearLog());
    }

    // A chooser's list request, as the choosers send it.
    RequestResult requestList() {
        HttpConnection list(mService.context());
        ServiceRequest::AddApiHeaders(list, TestPrefs::Store());
        QSignalSpy done(&list, &HttpConnection::Completed);
        list.Send("GET", ServiceRequest::Address(mService.context(), "/api/list-edu"));
        if (!done.wait(10000))
            return {};
        return done.first().first().value<RequestResult>();
    }

private slots:
    void initTestCase() {
        QVERIFY(qEnvironmentVariableIsEmpty("REELMONT_TEST_RETRY_MS"));
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        mLabel = new OfflineLabel(&mAuth, &mWindow);
        mLabel->setGeometry(0, 0, 234, 44);
        mWindow.show();
    }
    void init() {
        QVERIFY(mService.reset());
        mService.context().settings.serviceHost = mService.host();
        TestPrefs::Fresh();
        mAuth.Reset();
        QVERIFY(mService.clearLog());
    }

    // A real answer from the service ends the outage at once; a proxy's error page from the
    // same host says nothing and changes nothing.
    void answerFromServiceEndsOutage_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("online");
        QTest::newRow("list answered") << -1 << QString() << true;
        QTest::newRow("proxy error page")
            << 502 << QStringLiteral("<html>Bad Gateway</html>") << false;
    }
    void answerFromServiceEndsOutage() {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, online);
        openOfflineThenServiceBack();
        if (status > 0)
            QVERIFY(mService.setOverride("GET", "/api/list-edu", status, body));
        const RequestResult list = requestList();
        QVERIFY(list.answered);
        if (online) {
            QTRY_VERIFY_WITH_TIMEOUT(mLabel->isHidden(), 5000);
            QVERIFY(!mAuth.IsOffline());
            QCOMPARE(mAuth.state(), UserAuthenticator::State::SignedIn);
            QCOMPARE(validations().size(), 1);
        } else {
            QTest::qWait(300);
            QVERIFY(mAuth.IsOffline());
            QVERIFY(mLabel->isVisible());
            QVERIFY(validations().isEmpty());
            QVERIFY(mAuth.NextCheckInMs() > 10000);
        }
    }

    // "Try now", reached by the keyboard, checks at once and the mark goes.
    void tryNowEndsOutage() {
        openOfflineThenServiceBack();
        QPushButton* button = tryNow();
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QCOMPARE(button->accessibleName(), QStringLiteral("Try now"));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(mLabel->isHidden(), 5000);
        QVERIFY(!mAuth.IsOffline());
        QCOMPARE(validations().size(), 1);
    }

    // Still down (every check answered late by a proxy's error page): a second "Try now" and a
    // service answer during the check start nothing more; the mark stays, and the early check
    // that failed does not make the wait grow.
    void tryNowWhileDownRunsOneCheck() {
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        TestPrefs::Store().Set(PrefKey::RefreshToken, refresh);
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", 503,
                                     "<html>Service Unavailable</html>", 1500));
        mAuth.ConnectWindowOpened();
        QTRY_VERIFY_WITH_TIMEOUT(mAuth.IsOffline(), 10000);
        QCOMPARE(validations().size(), 1);

        QTest::mouseClick(tryNow(), Qt::LeftButton);
        QCOMPARE(mLabel->text(), OfflineLabel::TextFor(0));
        QTest::mouseClick(tryNow(), Qt::LeftButton);
        QVERIFY(requestList().IsOK());
        QTRY_VERIFY_WITH_TIMEOUT(mAuth.NextCheckInMs() > 0, 10000);
        QCOMPARE(validations().size(), 2);
        QVERIFY(mAuth.IsOffline());
        QVERIFY(mLabel->isVisible());
        QVERIFY2(mAuth.NextCheckInMs() > 12000 && mAuth.NextCheckInMs() <= 15750,
                 qPrintable(QString::number(mAuth.NextCheckInMs())));
        mAuth.Reset();
    }
};

REELMONT_TEST_MAIN(TestOfflineRecovery)
#include "tst_OfflineRecovery.moc"
