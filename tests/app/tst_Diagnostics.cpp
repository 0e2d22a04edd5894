// Help > Show Log Folder and Copy Diagnostics: where the log is, and what support gets from the
// clipboard (version, video path, machine, the last problems), never a token, password or secret.
#include "app/App.h"
#include "base/Diagnostics.h"
#include "base/SystemLog.h"
#include "base/Version.h"
#include "support/AlertCapture.h"
#include "support/TestMain.h"
#include "widgets/AppMenu.h"

#include <QAction>
#include <QClipboard>
#include <QtTest>

class TestDiagnostics : public QObject {
    Q_OBJECT

    AlertCapture mAlerts;

private slots:
    // Windows and captured boxes are cleared after each case so alerts from one case never reach
    // the next.
    void cleanup() {
        QApplication::closeAllWindows();
        MessageBox::ClearCaptured();
    }

    void blot_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // A secret passed in the list is replaced wherever it appears, even inside other text.
        QTest::newRow("a known secret anywhere")
            << "refresh failed for tok-REFRESH-998877 at step 2"
            << "refresh failed for [hidden] at step 2";
        // Everything after "?" up to the next space is hidden, so the path stays readable but the
        // signature does not.
        QTest::newRow("an address's query (a download's signature)")
            << "Download of https://assets.example/v/a.mp4?sv=2021&sig=Zm9vYmFy%3D failed: 403"
            << "Download of https://assets.example/v/a.mp4?[hidden] failed: 403";
        QTest::newRow("a bearer header") << "Authorization: Bearer eyJhbGciOi.J9"
                                         << "Authorization: Bearer [hidden]";
        // Values after names such as access_token, password and client_secret are hidden whether
        // "=" or ": " joins them, up to the next ";" or ",".
        QTest::newRow("named values") << "access_token=abc123; password: hunter22, client_secret=x"
                                      << "access_token=[hidden]; password: [hidden], "
                                         "client_secret=[hidden]";
        QTest::newRow("nothing secret") << "Could not play Smile.mp4 (Error Code: 3)"
                                        << "Could not play Smile.mp4 (Error Code: 3)";
    }
    void blot() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        // The list gives literal secrets known at call time; they are hidden on top of the pattern
        // rules.
        QCOMPARE(Diagnostics::Blot(line, {"tok-REFRESH-998877", "abc"}), shown);
    }

    // The copied text carries what support asks for first and the last problems; the program's
    // own tokens and client secret never appear, wherever they turn up in the log.
    void copyDiagnostics() {
        App app;
        app.OnOpen();
        app.OnNewDocument();
        const QString access = "access-7f3a9c1e5b2d4f60", refresh = "refresh-0c1d2e3f4a5b6c7d";
        app.Context().prefs.Set(PrefKey::AccessToken, access);
        app.Context().prefs.Set(PrefKey::RefreshToken, refresh);
        const QString secret = app.Context().settings.clientSecret;
        // A secret of at least six characters keeps the absence check meaningful, since a very
        // short value could occur in ordinary text.
        QVERIFY(secret.size() >= 6);
        SystemLog::error("Could not play Smile.mp4. Error Code: 3");
        // The tokens and the secret are written straight into the log, so the copied text hides
        // them only if the copy path blots them.
        SystemLog::error("Sign-in answer for " + access + " and " + refresh + " with " + secret);
        SystemLog::error("Download failed: https://assets.example/a.mp4?sig=SIGNATURE99&se=2026");

        // The clipboard is cleared so that the text read back can only come from this menu action.
        QGuiApplication::clipboard()->clear();
        app.Menu()->Item(MenuItem::HelpCopyDiagnostics)->trigger();
        const QString text = QGuiApplication::clipboard()->text();
        QVERIFY(text.startsWith("Reelmont diagnostics\n"));
        QVERIFY(text.contains("Version: " + Version::Text() + "\n"));
        QVERIFY(text.contains(QRegularExpression("\nVideo path: (gl|raster) \\(OpenGL renderer")));
        QVERIFY(text.contains("\nSystem: "));
        // The tokens stored in the preferences are what make the report say the user is signed in.
        QVERIFY(text.contains("\nSigned in: yes\n"));
        QVERIFY(text.contains("Could not play Smile.mp4. Error Code: 3\n"));
        QVERIFY(text.contains("Download failed: https://assets.example/a.mp4?[hidden]\n"));
        // Each value is checked on its own so that a failure names the one that leaked.
        for (const QString& hidden : {access, refresh, secret, QString("SIGNATURE99")})
            QVERIFY2(!text.contains(hidden), qPrintable(hidden));
        QCOMPARE(mAlerts.alerts(), QStringList{"The diagnostics are on the clipboard. Paste them "
                                               "into your e-mail to Brenlow support."});
        app.OnClose();
    }

    void showLogFolderSaysWhereAndHow() {
        App app;
        app.Menu()->Item(MenuItem::HelpShowLogFolder)->trigger();
        // Captured alerts are cut as outside text; the box shows it whole.
        QCOMPARE(mAlerts.alerts().size(), 1);
        // With its last character dropped, the captured alert must be a prefix of the full
        // log-place text.
        QVERIFY(AppMenu::LogPlaceText().startsWith(mAlerts.alerts().first().chopped(1)));
        // The text must give the journalctl command for the user service that holds the log.
        QVERIFY(AppMenu::LogPlaceText().contains("journalctl --user -u reelmont"));
    }
};

REELMONT_TEST_MAIN(TestDiagnostics)
#include "tst_Diagnostics.moc"
