#include "account/UserAuthenticator.h"
#include "base/ServiceContext.h"
#include "playback/BackdropWindow.h"
#include "playback/KeyboardState.h"
#include "playlist/PlaylistModel.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace {
QKeyEvent AutoRepeat(QEvent::Type type, Qt::Key key) {
    return QKeyEvent(type, key, Qt::NoModifier, QString(), true);
}
} // namespace

// The playback keys as they go down and up, by macOS key code.
class KeyboardStateTest : public QObject {
    Q_OBJECT
private:
    ServiceContext mContext{{}, TestPrefs::Store()}; // an empty playlist asks the service nothing
    UserAuthenticator mSignIn{mContext};             // never signs in: not offline
    // A filter of its own for each case, as each playback window has.
    std::unique_ptr<KeyboardState> mKeys;
    // "+code" for a press, "-code" for a release, in order.
    QStringList mSeen;

private slots:
    void init() {
        mSeen.clear();
        mKeys = std::make_unique<KeyboardState>();
        connect(mKeys.get(), &KeyboardState::Pressed, this,
                [this](int code) { mSeen << QStringLiteral("+%1").arg(code, 0, 16); });
        connect(mKeys.get(), &KeyboardState::Released, this,
                [this](int code) { mSeen << QStringLiteral("-%1").arg(code, 0, 16); });
    }
    void cleanup() { mKeys.reset(); }

    void pressesAndReleases() {
        QWidget window;
        // A child that takes no keys: each event travels on to the window and passes the
        // application's filter twice.
        auto* child = new QWidget(&window);
        (new QVBoxLayout(&window))->addWidget(child);
        window.show();
        QTest::keyPress(child, Qt::Key_Right);
        QVERIFY(mKeys->IsDown(KeyboardState::RightArrow));
        // Auto-repeat sends release/press pairs while the key stays down: neither counts.
        QKeyEvent repeatRelease = AutoRepeat(QEvent::KeyRelease, Qt::Key_Right);
        QKeyEvent repeatPress = AutoRepeat(QEvent::KeyPress, Qt::Key_Right);
        QCoreApplication::sendEvent(child, &repeatRelease);
        QCoreApplication::sendEvent(child, &repeatPress);
        QVERIFY(mKeys->IsDown(KeyboardState::RightArrow));
        QTest::keyRelease(child, Qt::Key_Right);
        QVERIFY(!mKeys->IsDown(KeyboardState::RightArrow));

        QTest::keyClick(&window, Qt::Key_Left);
        QTest::keyClick(&window, Qt::Key_A);
        QTest::keyClick(&window, Qt::Key_Up);
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(mSeen, QStringList({"+7c", "-7c", "+7b", "-7b", "+35", "-35"}));
    }

    // A key already down when the filter began (Escape held as playback opens) is no press, even
    // as its auto-repeat goes on; it counts once it is pressed again.
    void keyHeldBeforeIsNoPress() {
        QWidget window;
        window.show();
        mKeys.reset();
        QTest::keyPress(&window, Qt::Key_Escape);
        init();
        QKeyEvent repeat = AutoRepeat(QEvent::KeyPress, Qt::Key_Escape);
        QCoreApplication::sendEvent(&window, &repeat);
        QTest::keyRelease(&window, Qt::Key_Escape);
        QVERIFY(mSeen.isEmpty());
        QTest::keyPress(&window, Qt::Key_Escape);
        QCOMPARE(mSeen, QStringList{"+35"});
    }

    // A key held when the program lost the focus is let go: its release goes elsewhere.
    void heldKeyReleasedWhenFocusIsLost() {
        QWidget window;
        window.show();
        QTest::keyPress(&window, Qt::Key_Right);
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QVERIFY(mKeys->IsDown(KeyboardState::RightArrow));
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QVERIFY(!mKeys->IsDown(KeyboardState::RightArrow));
        QCOMPARE(mSeen, QStringList({"+7c", "-7c"}));
        // Pressed again once back: a press.
        QTest::keyPress(&window, Qt::Key_Right);
        QCOMPARE(mSeen.size(), 3);
    }

    // A quick Escape ends playback (an empty playlist: nothing plays, only Escape leaves).
    void escapeTapEndsPlayback() {
        PlaylistModel playlist;
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mContext, mSignIn);
        QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
        window->Play(&playlist);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(ended.size(), 1);
        QTRY_VERIFY(!OpenPlayback());
    }

    // Escape held down ends playback; its release goes to no window. The next playback window
    // has a filter of its own and does not take that Escape as still held.
    void keyHeldWhenPlaybackEndedIsNotCarriedOver() {
        PlaylistModel playlist;
        for (int round = 0; round < 2; ++round) {
            auto* window = new BackdropWindow(mContext, mSignIn);
            QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
            window->Play(&playlist);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCoreApplication::processEvents();
            QCOMPARE(ended.size(), 0); // nothing down: still open
            QTest::keyPress(window, Qt::Key_Escape);
            QTRY_COMPARE(ended.size(), 1);
            QTRY_VERIFY(!OpenPlayback());
        }
    }
};

REELMONT_TEST_MAIN(KeyboardStateTest)
#include "tst_KeyboardState.moc"
