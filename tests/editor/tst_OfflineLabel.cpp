// The main window's offline mark, following the real authenticator through an outage of the
// service stand-in and its end.
#include "account/UserAuthenticator.h"
#include "base/Prefs.h"
#include "editor/OfflineLabel.h"
#include "support/DemoService.h"
#include "support/TestMain.h"

#include <QDir>
#include <QTimer>
#include <QtTest>

class TestOfflineLabel : public QObject {
    Q_OBJECT
    DemoService mService;
    UserAuthenticator mAuth{mService.context()};

private slots:
    void initTestCase() {
        // Checks while offline after 1 s, then 2 s, 4 s, ... (15 s, 30 s, ... in the product).
        qputenv("REELMONT_TEST_RETRY_MS", "1000");
        QCOMPARE(UserAuthenticator::FirstRetryInterval(), 1000);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
    }

    // The wait is rounded up: whole seconds under a minute, whole minutes above.
    void texts_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 min") << 300000 << "Offline \u2014 trying again in 5 min";
        QTest::newRow("2 min") << 120000 << "Offline \u2014 trying again in 2 min";
        QTest::newRow("61 s") << 61000 << "Offline \u2014 trying again in 2 min";
        QTest::newRow("59.5 s") << 59500 << "Offline \u2014 trying again in 1 min";
        QTest::newRow("40 s") << 40000 << "Offline \u2014 trying again in 40 s";
        QTest::newRow("39.2 s") << 39200 << "Offline \u2014 trying again in 40 s";
        QTest::newRow("1 ms") << 1 << "Offline \u2014 trying again in 1 s";
        QTest::newRow("under way") << 0 << "Offline \u2014 checking again now";
    }
    void texts() {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(OfflineLabel::TextFor(ms), text);
    }

    // Hidden while signed in; through an outage it shows when the next check comes and "now"
    // while one runs, counting down between them; hidden again once a check gets through.
    void followsTheAuthenticator() {
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        TestPrefs::Store().Set(PrefKey::RefreshToken, refresh);
        // Each check is under way for 0.8 s, then answered by a proxy's error page.
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", 503,
                                     "<html>Service Unavailable</html>", 800));
        UserAuthenticator* auth = &mAuth;
        QWidget window;
        auto* label = new OfflineLabel(auth, &window);
        window.show();
        QVERIFY(label->isHidden());

        // What the label says each time the authenticator announces a change (after the label
        // has followed it); repeats left out.
        QStringList seen;
        const auto record = [&] {
            const QString now = label->isHidden() ? QStringLiteral("hidden") : label->text();
            if (seen.isEmpty() || seen.last() != now)
                seen << now;
        };
        connect(auth, &UserAuthenticator::OfflineChanged, label, record);
        connect(auth, &UserAuthenticator::NextCheckChanged, label, record);
        auth->ConnectWindowOpened();
        QVERIFY(label->isHidden());
        QTRY_VERIFY2_WITH_TIMEOUT(seen.contains("Offline \u2014 trying again in 4 s"),
                                  qPrintable(seen.join(" | ")), 10000);
        QVERIFY(label->isVisible());
        // Between checks the wait counts down by itself.
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("Offline \u2014 trying again in 2 s"),
                                  3500);

        // The service answers again.
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", -1));
        QTRY_VERIFY_WITH_TIMEOUT(label->isHidden(), 5000);
        QVERIFY(!auth->IsOffline());
        QCOMPARE(
            seen,
            QStringList({"Offline \u2014 trying again in 1 s", "Offline \u2014 checking again now",
                         "Offline \u2014 trying again in 2 s", "Offline \u2014 checking again now",
                         "Offline \u2014 trying again in 4 s", "Offline \u2014 checking again now",
                         "hidden"}));
        auth->Reset();
    }
};

REELMONT_TEST_MAIN(TestOfflineLabel)
#include "tst_OfflineLabel.moc"
