/*
 * Drives the agreement, sign-in and connecting windows through an AccountFlow against a local
 * DemoService, with alerts captured and fresh prefs for each test. init and cleanup put service,
 * prefs and authenticator back, and wait until no account window or main window is open, so each
 * test starts from nothing. The tests check each window's fixed layout and the steps the flow
 * takes on agreeing, signing in, refusals, outages and Cancel. missingAgreement runs a copy of
 * this executable with kChildVariable set; in that child every other test skips itself and the
 * service is never started.
 */
#include "account/ConnectWindow.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "app/AccountFlow.h"
#include "app/App.h"
#include "base/Prefs.h"
#include "base/ServiceSettings.h"
#include "editor/MainWindow.h"
#include "net/HttpConnection.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"
#include "support/TestWindows.h"
#include "widgets/AppMenu.h"
#include "widgets/ProgressWheel.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

namespace {
// Set only in the environment of the child process that missingAgreement starts; setup steps and
// every test check it.
const char* kChildVariable = "REELMONT_TEST_AGREEMENT_MISSING";

// The prefs the tests read and set; init empties them through TestPrefs::Fresh before each test.
Prefs& prefs() {
    return TestPrefs::Store();
}

// Looks a widget up by object name among all descendants and gives nullptr when none matches.
template <typename T> T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
}

// The top-left point that centres a window of this size on the primary screen. Example: a 600×400
// window on a 1920×1080 screen at the origin gives (660, 340). Integer division rounds an odd
// difference down.
QPoint centredOrigin(const QSize& size) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.left() + (screen.width() - size.width()) / 2,
            screen.top() + (screen.height() - size.height()) / 2};
}
} // namespace

class TestAccountWindows : public QObject {
    Q_OBJECT
    DemoService mService;
    // Declared after mService, so the service already exists when its context is handed over here.
    TestWindows mWindows{mService.context()};
    // Created once in initTestCase and kept for all tests; tests ask it for the window at each
    // step.
    AccountFlow* mFlow = nullptr;
    // Replaced in init and dropped in cleanup, so each test sees only its own alerts.
    std::unique_ptr<AlertCapture> mAlerts;
    // URLs handed to openUrl while it is installed as the https handler.
    QList<QUrl> mOpened;

    // Signs in to the demo service directly and stores both tokens, so the windows start with
    // tokens on hand.
    void storeDemoTokens() {
        QString access, refresh;
        QVERIFY2(mService.signIn(&access, &refresh), qPrintable(mService.errorString()));
        prefs().Set(PrefKey::AccessToken, access);
        prefs().Set(PrefKey::RefreshToken, refresh);
    }

    // After Cancel the program is ending: a step not yet sent is not sent, and an answer still
    // under way moves nothing on (no main window opens behind the ending program).
    void verifyNothingFollowsCancel() {
        // Allows up to 10 seconds for every HttpConnection under the authenticator to go. Then the
        // authenticator must be Ended and no main window may exist.
        QTRY_VERIFY_WITH_TIMEOUT(mWindows.authenticator().findChildren<HttpConnection*>().isEmpty(),
                                 10000);
        QCOMPARE(mWindows.authenticator().state(), UserAuthenticator::State::Ended);
        QVERIFY(!mFlow->Main());
    }

    // Scrolls the agreement and waits long enough for Timer1 to look at it.
    static void scrollAgreement(QTextBrowser* text, int position) {
        text->verticalScrollBar()->setValue(position);
        // 250 ms spans more than two periods of the 100 ms timer checked in
        // agreementEnablesAfterScrolling.
        QTest::qWait(250);
    }

public slots:
    // Declared as a slot because QDesktopServices::setUrlHandler calls the handler by its method
    // name.
    void openUrl(const QUrl& url) { mOpened << url; }

private slots:
    void initTestCase() {
        // The application object installs the flow between the windows; these tests run without
        // one.
        mFlow = new AccountFlow(mWindows.context(), nullptr, this);
        // In the child the service is never started, and init skips its reset.
        if (qEnvironmentVariableIsSet(kChildVariable))
            return;
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
    }

    void init() {
        // The service is reset only in the parent process, the only one where it runs.
        if (!qEnvironmentVariableIsSet(kChildVariable))
            QVERIFY(mService.reset());
        TestPrefs::Fresh();
        mWindows.authenticator().Reset();
        mAlerts = std::make_unique<AlertCapture>();
        mOpened.clear();
    }

    void cleanup() {
        // Let a flow still under way come to rest before the next test starts.
        QTRY_VERIFY(mWindows.authenticator().state() != UserAuthenticator::State::Validating &&
                    mWindows.authenticator().state() != UserAuthenticator::State::SigningIn &&
                    mWindows.authenticator().state() != UserAuthenticator::State::Refreshing);
        // Every top-level window is closed, then the four window kinds must all be gone before the
        // next test starts.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QTRY_VERIFY(!OpenWindow<EULAWindow>() && !OpenWindow<LoginWindow>() &&
                    !OpenWindow<ConnectWindow>() && !OpenWindow<MainWindow>());
        mAlerts.reset();
    }

    void agreementEnablesAfterScrolling() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        EULAWindow* w = mFlow->ShowAgreement();
        // A second call hands back the same window rather than a new one.
        QCOMPARE(mFlow->ShowAgreement(), w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Reelmont End User License Agreement"));
        // The designed area sits below the menu bar; the window is fixed to hold both.
        QCOMPARE(child<QWidget>(w, "Content")->size(), QSize(600, 400));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->width(), 600);
        QCOMPARE(w->pos(), centredOrigin(w->size()));
        auto* text = child<QTextBrowser>(w, "TextArea1");
        auto* agree = child<QPushButton>(w, "PushButton1");
        auto* timer = w->findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(text && agree && timer);
        QCOMPARE(text->geometry(), QRect(20, 20, 560, 333));
        QVERIFY(text->isReadOnly());
        QCOMPARE(agree->geometry(), QRect(260, 365, 80, 20));
        QCOMPARE(agree->text(), QStringLiteral("I Agree"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 100);
        QVERIFY(!timer->isSingleShot());
        // The agreement file was read: the text begins with the title, set in bold.
        QVERIFY(w->IsLoaded());
        QVERIFY(text->toPlainText().startsWith(u"Reelmont End User License Agreement"));
        QVERIFY(text->document()->firstBlock().begin().fragment().charFormat().fontWeight() >=
                QFont::Bold);
        // The text must scroll well past 100, so the threshold checked below can be crossed.
        QVERIFY(text->verticalScrollBar()->maximum() > 300);

        QVERIFY(!agree->isEnabled());
        QCOMPARE(agree->toolTip(), QStringLiteral("Scroll to the end to agree")); // says why
        // A scroll value of 100 leaves the button disabled and 101 enables it; QTRY waits for
        // Timer1's next check.
        scrollAgreement(text, 100);
        QVERIFY(!agree->isEnabled());
        text->verticalScrollBar()->setValue(101);
        QTRY_VERIFY(agree->isEnabled());
        QVERIFY(agree->toolTip().isEmpty());
        // Once enabled, the button stays enabled when the text is scrolled back to the top.
        scrollAgreement(text, 0);
        QVERIFY(agree->isEnabled());

        // Return presses "I Agree".
        QTest::keyClick(w, Qt::Key_Return);
        // Agreeing stores EulaAgree and closes the agreement. With no stored tokens it opens the
        // sign-in window and no connecting window.
        QCOMPARE(prefs().Get(PrefKey::EulaAgree), QVariant(true));
        QTRY_VERIFY(!mFlow->Agreement());
        QVERIFY(mFlow->Login() && mFlow->Login()->isVisible());
        QVERIFY(!mFlow->Connecting());
    }

    void agreementWithStoredTokensGoesToConnecting() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        // Stale tokens make agreeing lead to the connecting window instead of to sign-in.
        prefs().Set(PrefKey::AccessToken, "stale");
        prefs().Set(PrefKey::RefreshToken, "stale");
        EULAWindow* w = mFlow->ShowAgreement();
        w->show();
        auto* text = child<QTextBrowser>(w, "TextArea1");
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
        auto* agree = child<QPushButton>(w, "PushButton1");
        QTRY_VERIFY(agree->isEnabled());
        QTest::mouseClick(agree, Qt::LeftButton);
        QVERIFY(mFlow->Connecting() && mFlow->Connecting()->isVisible());
        QVERIFY(!mFlow->Login());
        // The service refuses the stale tokens: one refresh, then the sign-in window.
        QTRY_VERIFY_WITH_TIMEOUT(mFlow->Login() && !mFlow->Connecting(), 10000);
        QVERIFY(mAlerts->alerts().isEmpty());
        // The refused access token is gone from prefs.
        QVERIFY(!prefs().HasValue(PrefKey::AccessToken));
    }

    void missingAgreement() {
        // The child branch, run in the copied executable, for which AgreementFile does not exist.
        if (qEnvironmentVariableIsSet(kChildVariable)) {
            // A copy of this test without the resources folder beside it.
            QVERIFY(!QFile::exists(EULAWindow::AgreementFile()));
            EULAWindow* w = mFlow->ShowAgreement();
            w->show();
            auto* text = child<QTextBrowser>(w, "TextArea1");
            // It says where the file should have been, so a broken installation can be fixed.
            QCOMPARE(text->toPlainText(),
                     QStringLiteral("The license agreement could not be loaded. It was expected "
                                    "at ") +
                         EULAWindow::AgreementFile() + QLatin1Char('.'));
            // With IsLoaded false, PushButton1 stays disabled even after scrolling to the end and
            // waiting through several timer checks.
            QVERIFY(!w->IsLoaded());
            text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
            QTest::qWait(250);
            QVERIFY(!child<QPushButton>(w, "PushButton1")->isEnabled());
            return;
        }
        // The parent branch copies this executable into a folder of its own under the temp path,
        // first removing any earlier copy. It then runs the copy with kChildVariable set and only
        // this test named.
        const QString bin = QDir::tempPath() + QStringLiteral("/lonely/bin");
        QVERIFY(QDir().mkpath(bin));
        const QString copy = bin + QStringLiteral("/tst_AccountWindows");
        QFile::remove(copy);
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        // Merged channels let the child's whole output serve as the failure message below.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(copy, {QStringLiteral("missingAgreement")});
        // Up to 60 seconds; a nonzero exit code means a check failed in the child.
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAll().constData());
    }

    void signInWindowLayout() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        LoginWindow* w = mFlow->ShowLogin();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Reelmont"));
        QCOMPARE(child<QWidget>(w, "Content")->size(), QSize(600, 300));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(w->width(), 600);
        // With only the sign-in window open, About and Help work; the playlist items don't.
        auto* bar = w->findChild<QMenuBar*>();
        QVERIFY(bar && bar->isVisible());
        // Called by hand, so the menu items reflect the one window now open.
        mWindows.menu().UpdateEnabling();
        QVERIFY(mWindows.menu().Item(MenuItem::AboutZUNOTV)->isEnabled());
        QVERIFY(mWindows.menu().Item(MenuItem::HelpOnlineSupport)->isEnabled());
        QVERIFY(!mWindows.menu().Item(MenuItem::FileImportPlaylist)->isEnabled());
        QVERIFY(!mWindows.menu().Item(MenuItem::FileSignOut)->isEnabled());
        QCOMPARE(w->pos(), centredOrigin(w->size()));
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));

        // Expected frame and text for each control. A null text (Canvas1) skips the text check,
        // while an empty string requires an empty text.
        const struct {
            const char* name;
            QRect frame;
            QString text;
        } controls[] = {
            {"Canvas1", {16, 16, 251, 73}, {}},
            {"Label1", {279, 20, 71, 20}, "Email:"},
            {"UserField", {362, 19, 215, 22}, ""},
            {"Label2", {279, 53, 71, 20}, "Password:"},
            {"PasswordField", {362, 52, 215, 22}, ""},
            {"PushButton1", {362, 86, 127, 20}, "Forgot Password"},
            {"ConnectButton", {501, 86, 76, 20}, "Login"},
            {"VersionLabel", {8, 276, 180, 20}, "2.2.0 build 300"},
        };
        for (const auto& c : controls) {
            QWidget* control = child<QWidget>(w, c.name);
            QVERIFY2(control, c.name);
            QCOMPARE(control->geometry(), c.frame);
            // Labels with a text to check must also be drawn in white.
            if (auto* label = qobject_cast<QLabel*>(control); label && !c.text.isNull()) {
                QCOMPARE(label->text(), c.text);
                QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
            } else if (auto* button = qobject_cast<QPushButton*>(control)) {
                QCOMPARE(button->text(), c.text);
            } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
                QCOMPARE(field->text(), c.text);
            }
        }
        QCOMPARE(child<QLabel>(w, "Label1")->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignRight);
        QCOMPARE(child<QLineEdit>(w, "PasswordField")->echoMode(), QLineEdit::Password);
        QVERIFY(child<QPushButton>(w, "ConnectButton")->isDefault());
        // Canvas1 is a QLabel holding a pixmap, the logo whose pixels are counted below.
        QVERIFY(!child<QLabel>(w, "Canvas1")->pixmap().isNull());

        // The blue backdrop fills the window; the logo is drawn in white.
        const QImage shot = w->grab(child<QWidget>(w, "Content")->geometry()).toImage();
        // Points at an edge, the right side and the bottom of the content must all be strongly
        // blue.
        for (const QPoint p : {QPoint(2, 2), QPoint(597, 150), QPoint(300, 297)}) {
            const QColor c = shot.pixelColor(p);
            QVERIFY2(c.blue() > c.red() + 60 && c.blue() > 100, qPrintable(c.name()));
        }
        // Counts near-white pixels in Canvas1's frame of 251 × 73 = 18,323 pixels; more than 500
        // shows the logo was drawn.
        int white = 0;
        for (int x = 16; x < 267; ++x)
            for (int y = 16; y < 89; ++y)
                white += shot.pixelColor(x, y).lightness() > 230;
        QVERIFY2(white > 500, qPrintable(QString::number(white)));

        // The handler catches the https URL so nothing opens outside the test, and it is removed
        // right after the click.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QTest::mouseClick(child<QPushButton>(w, "PushButton1"), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        // Forgot Password opens exactly one URL: the password reset path on the service host from
        // the settings.
        QCOMPARE(mOpened, QList<QUrl>({QUrl(QStringLiteral("https://") +
                                            mService.context().settings.serviceHost +
                                            QStringLiteral("/password/reset"))}));
        QVERIFY(!mFlow->Connecting());
    }

    void connectingWindowWithNothingToDo() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        LoginWindow* login = mFlow->ShowLogin();
        login->show();
        child<QLineEdit>(login, "UserField")->setText(mService.email());
        // Login with an empty password: the connecting window closes at once, no message.
        QTest::mouseClick(child<QPushButton>(login, "ConnectButton"), Qt::LeftButton);
        // The connecting window exists right after the click, before it closes itself.
        ConnectWindow* w = mFlow->Connecting();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Connecting to Brenlow..."));
        QCOMPARE(child<QWidget>(w, "Content")->size(), QSize(328, 156));
        QVERIFY(child<QMenuBar>(w, "MainMenuBar"));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->pos(), centredOrigin(w->size()));
        auto* wheel = child<ProgressWheel>(w, "ProgressWheel1");
        QVERIFY(wheel);
        QCOMPARE(wheel->geometry(), QRect(156, 39, 16, 16));
        QVERIFY(wheel->IsSpinning());
        auto* cancel = child<QPushButton>(w, "PushButton1");
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(cancel->geometry(), QRect(124, 76, 80, 20));
        // It closes without sending any request to the service, and leaves the same sign-in window
        // visible with no alert.
        QTRY_VERIFY(!mFlow->Connecting());
        QCOMPARE(mFlow->Login(), login);
        QVERIFY(login->isVisible());
        QVERIFY(mAlerts->alerts().isEmpty());
        QVERIFY(mService.requestLog().isEmpty());
    }

    void cancelQuits() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        storeDemoTokens();
        // Stored tokens plus an override on the user request; Cancel is then pressed in the
        // connecting window.
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", -1, {}, 300));
        QSignalSpy quit(&mWindows.authenticator(), &UserAuthenticator::QuitRequested);
        ConnectWindow* w = mFlow->ShowConnect();
        w->show();
        QTest::mouseClick(child<QPushButton>(w, "PushButton1"), Qt::LeftButton);
        // Cancel requests the quit exactly once, with 0 as its argument.
        QCOMPARE(quit.size(), 1);
        QCOMPARE(quit.first().first().toInt(), 0);
        verifyNothingFollowsCancel();
    }

    // Escape and the window's close button act as Cancel: the window stays (the program is
    // ending) and the flow's next step still finds it.
    void escapeAndCloseButtonCancel_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("escape") << true;
        QTest::newRow("close button") << false;
    }
    void escapeAndCloseButtonCancel() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        QFETCH(bool, escape);
        storeDemoTokens();
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", -1, {}, 300));
        QSignalSpy quit(&mWindows.authenticator(), &UserAuthenticator::QuitRequested);
        QPointer<ConnectWindow> w = mFlow->ShowConnect();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (escape) {
            QTest::keyClick(w.data(), Qt::Key_Escape);
        } else {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close); // as the window manager's button sends it
            qApp->notify(w.data(), &close);            // sendEvent would clear the flag
        }
        QCOMPARE(quit.size(), 1);
        QCOMPARE(quit.first().first().toInt(), 0);
        // The QPointer turns null if the window is deleted; here it must still exist and be
        // visible.
        QVERIFY(w && w->isVisible());
        verifyNothingFollowsCancel();
    }

    // The connecting window is the only window while stored tokens are checked: Ctrl+Q quits
    // from it, and its menu bar offers About and Help.
    void quitKeyInConnectingWindow() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        storeDemoTokens();
        QVERIFY(mService.setOverride("GET", "/api/user-zunotv", -1, {}, 300));
        QPointer<ConnectWindow> w = mFlow->ShowConnect();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* bar = child<QMenuBar>(w, "MainMenuBar");
        QVERIFY(bar);
        QStringList titles;
        for (QAction* menu : bar->actions())
            titles << menu->text();
        // The menu bar carries these three menus.
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "Help"}));
        QVERIFY(mWindows.menu().Item(MenuItem::AboutZUNOTV)->isEnabled());

        QTest::keyClick(w.data(), Qt::Key_Q, Qt::ControlModifier);
        // Ctrl+Q hides the window at once; QTRY then waits through the QPointer until it is
        // deleted.
        QVERIFY(!w || !w->isVisible());
        QTRY_VERIFY(!w);
        // The program has ended here; without an application, end the flow by hand.
        mWindows.authenticator().Reset();
    }

    void flowFromAgreementToMainWindow() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        mFlow->ShowAgreement()->show();
        auto* text = child<QTextBrowser>(mFlow->Agreement(), "TextArea1");
        // 400 is past the scroll threshold found in agreementEnablesAfterScrolling.
        text->verticalScrollBar()->setValue(400);
        auto* agree = child<QPushButton>(mFlow->Agreement(), "PushButton1");
        QTRY_VERIFY(agree->isEnabled());
        QTest::mouseClick(agree, Qt::LeftButton);

        LoginWindow* login = mFlow->Login();
        QVERIFY(login);
        // keyClicks types the credentials key by key into the fields.
        QTest::keyClicks(child<QLineEdit>(login, "UserField"), mService.email());
        QTest::keyClicks(child<QLineEdit>(login, "PasswordField"), mService.password());
        // Return in the password field presses Login.
        QTest::keyClick(child<QLineEdit>(login, "PasswordField"), Qt::Key_Return);
        QVERIFY(mFlow->Connecting() && mFlow->Connecting()->isVisible());

        // Allows up to 10 seconds for the sign-in round trip to end in the main window.
        QTRY_VERIFY_WITH_TIMEOUT(mFlow->Main() && mFlow->Main()->isVisible(), 10000);
        QCOMPARE(mFlow->Main()->windowTitle(),
                 QStringLiteral("Reelmont for Harbourview Family Dentistry"));
        // Every account window is gone once the main window is up.
        QTRY_VERIFY(!mFlow->Connecting() && !mFlow->Login() && !mFlow->Agreement());
        QVERIFY(mAlerts->alerts().isEmpty());
        QCOMPARE(prefs().Get(PrefKey::EulaAgree), QVariant(true));
        // Sign-in stores the demo user's id and a non-empty access token.
        QCOMPARE(prefs().Get(PrefKey::UserId).toString(), QStringLiteral("17"));
        QVERIFY(!prefs().Get(PrefKey::AccessToken).toString().isEmpty());
    }

    // A refused e-mail address or password is said in the sign-in window itself (no alert); the
    // e-mail address stays for the next try and the refusal goes when Login is pressed again.
    void wrongPasswordIsSaidInTheSignInWindow() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        LoginWindow* login = mFlow->ShowLogin();
        // The refusal label exists, hidden, before any attempt.
        auto* refusal = child<QLabel>(login, "RefusalLabel");
        QVERIFY(refusal);
        QVERIFY(!refusal->isVisible());
        child<QLineEdit>(login, "UserField")->setText(mService.email());
        child<QLineEdit>(login, "PasswordField")->setText(QStringLiteral("wrong"));
        QTest::mouseClick(child<QPushButton>(login, "ConnectButton"), Qt::LeftButton);
        // A refused sign-in puts the authenticator back in SignedOut.
        QTRY_VERIFY(mWindows.authenticator().state() == UserAuthenticator::State::SignedOut);
        QTRY_VERIFY(!mFlow->Connecting());
        QCOMPARE(mFlow->Login(), login);
        QVERIFY(login->isVisible());
        QVERIFY(refusal->isVisible());
        QCOMPARE(refusal->text(),
                 QStringLiteral("The e-mail address or password was not accepted."));
        QCOMPARE(child<QLineEdit>(login, "UserField")->text(), mService.email());
        QVERIFY(child<QLineEdit>(login, "PasswordField")->text().isEmpty());
        QVERIFY(!mFlow->Main());
        QVERIFY(mAlerts->alerts().isEmpty());
        // Exactly one request reached the service: the refused sign-in.
        QCOMPARE(mService.requestLog().size(), 1);

        // The right password: the refusal goes, and the main window opens.
        child<QLineEdit>(login, "PasswordField")->setText(mService.password());
        QTest::mouseClick(child<QPushButton>(login, "ConnectButton"), Qt::LeftButton);
        // Checked right after the click with no wait: pressing Login hides the refusal at once.
        QVERIFY(!refusal->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(mFlow->Main() && mFlow->Main()->isVisible(), 10000);
    }

    // With stored tokens, a proxy's error page at start is an outage, not a refusal: the main
    // window opens marked offline, with no alert, and the tokens stay.
    void answerThatIsNotJsonAtStartOpensOffline() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        storeDemoTokens();
        const QString token = prefs().Get(PrefKey::AccessToken).toString();
        // The user request answers 502 with an HTML body instead of JSON.
        QVERIFY(mService.setOverride(QJsonObject{{"method", "GET"},
                                                 {"path", "/api/user-zunotv"},
                                                 {"status", 502},
                                                 {"body", "<html>Bad Gateway</html>"},
                                                 {"content_type", "text/html"}}));
        QSignalSpy quit(&mWindows.authenticator(), &UserAuthenticator::QuitRequested);
        mFlow->ShowConnect()->show();
        QTRY_VERIFY_WITH_TIMEOUT(mFlow->Main() && mFlow->Main()->isVisible(), 10000);
        QVERIFY(mWindows.authenticator().IsOffline());
        QTRY_VERIFY(!mFlow->Connecting());
        QVERIFY(mAlerts->alerts().isEmpty());
        // No quit request, and the stored access token is unchanged.
        QCOMPARE(quit.size(), 0);
        QCOMPARE(prefs().Get(PrefKey::AccessToken).toString(), token);
    }

    // Last: once the application has been asked to exit, later event loops return at once.
    void quitRequestEndsTheApplication() {
        if (qEnvironmentVariableIsSet(kChildVariable))
            QSKIP("parent only");
        // A full App with its own flow and authenticator, apart from mFlow.
        App app;
        app.OnOpen();
        app.OnNewDocument();
        // After OnOpen and OnNewDocument with fresh prefs, the app's flow has an agreement window.
        QVERIFY(app.Flow()->Agreement());
        QVERIFY(!app.QuitRequested());
        app.Authenticator()->RequestQuit(0);
        QVERIFY(app.QuitRequested());
        QCOMPARE(app.ExitCode(), 0);
        // QtTest runs test functions in the order they are declared, which is why this one stands
        // last.
        app.OnClose();
    }
};

// The moc output is included below because TestAccountWindows, a Q_OBJECT class, is declared in
// this .cpp file.
REELMONT_TEST_MAIN(TestAccountWindows)
#include "tst_AccountWindows.moc"
