#include "account/UserAuthenticator.h"
#include "base/ServiceContext.h"
#include "playback/BackdropWindow.h"
#include "playback/KeyboardState.h"
#include "playlist/PlaylistModel.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"
#include "support/TestPrefs.h"

#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {
// A clock the tests move by hand, in milliseconds.
qint64 gNow = 1000000;
qint64 testClock() {
    return gNow;
}

// What the playback window's key timer reads on one tick.
struct Poll {
    bool escape, left, right;
    bool operator==(const Poll& o) const {
        return escape == o.escape && left == o.left && right == o.right;
    }
};
Poll poll(KeyboardState& keys) {
    gNow += 30;
    return {keys.AsyncKeyDown(KeyboardState::Escape), keys.AsyncKeyDown(KeyboardState::LeftArrow),
            keys.AsyncKeyDown(KeyboardState::RightArrow)};
}
const Poll none{false, false, false};
} // namespace

// Held keys as the playback window polls them, by macOS key code.
class KeyboardStateTest : public QObject {
    Q_OBJECT
private:
    ServiceContext mContext{{}, TestPrefs::Store()}; // an empty playlist asks the service nothing
    UserAuthenticator mSignIn{mContext};             // never signs in: not offline
    // A filter of its own for each case, as each playback window has.
    std::unique_ptr<KeyboardState> mKeys;

private slots:
    void init() {
        KeyboardState::SetClock(testClock);
        mKeys = std::make_unique<KeyboardState>();
    }
    void cleanup() {
        mKeys.reset();
        KeyboardState::SetClock(nullptr);
    }

    void tracksHeldKeys() {
        QWidget window;
        window.show();
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QTest::keyPress(&window, Qt::Key_Right);
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::LeftArrow));
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::Escape));

        // Auto-repeat sends release/press pairs while the key stays down.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &repeatRelease);
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::RightArrow));

        QTest::keyPress(&window, Qt::Key_Escape);
        QTest::keyPress(&window, Qt::Key_Left);
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::Escape));
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::LeftArrow));
        QTest::keyRelease(&window, Qt::Key_Right);
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::Escape));

        // Other keys are not tracked under these codes.
        QTest::keyPress(&window, Qt::Key_A);
        QVERIFY(!mKeys->AsyncKeyDown(0x00));
    }

    // A press and release that both fall between two polls count as one poll's "down", once;
    // a key held across polls reads down on each of them and up once it is released, never once
    // more for the press that began it.
    void tapBetweenPolls_data() {
        QTest::addColumn<QList<int>>("keys"); // Qt keys, each pressed and released in turn
        QTest::addColumn<QList<Poll>>("polls");
        QTest::newRow("escape") << QList<int>{Qt::Key_Escape}
                                << QList<Poll>{{true, false, false}, none};
        QTest::newRow("right") << QList<int>{Qt::Key_Right}
                               << QList<Poll>{{false, false, true}, none};
        QTest::newRow("two taps of one key count once")
            << QList<int>{Qt::Key_Right, Qt::Key_Right} << QList<Poll>{{false, false, true}, none};
        QTest::newRow("two keys") << QList<int>{Qt::Key_Left, Qt::Key_Right}
                                  << QList<Poll>{{false, true, true}, none};
        QTest::newRow("other keys") << QList<int>{Qt::Key_A, Qt::Key_Up} << QList<Poll>{none};
    }
    void tapBetweenPolls() {
        QFETCH(QList<int>, keys);
        QFETCH(QList<Poll>, polls);
        QWidget window;
        window.show();
        QCOMPARE(poll(*mKeys), none);
        for (const int key : keys)
            QTest::keyClick(&window, Qt::Key(key));
        for (int i = 0; i < polls.size(); ++i)
            QVERIFY2(poll(*mKeys) == polls[i], qPrintable(QString::number(i)));
    }

    void heldKeyAcrossPolls() {
        QWidget window;
        window.show();
        QCOMPARE(poll(*mKeys), none);
        QTest::keyPress(&window, Qt::Key_Right);
        const Poll right{false, false, true};
        QCOMPARE(poll(*mKeys), right);
        QCOMPARE(poll(*mKeys), right);
        QCOMPARE(poll(*mKeys), right);
        QTest::keyRelease(&window, Qt::Key_Right);
        QCOMPARE(poll(*mKeys), none);

        // Released and pressed again between two polls: still down, then up, as it was.
        QTest::keyPress(&window, Qt::Key_Right);
        QCOMPARE(poll(*mKeys), right);
        QTest::keyRelease(&window, Qt::Key_Right);
        QTest::keyPress(&window, Qt::Key_Right);
        QCOMPARE(poll(*mKeys), right);
        QTest::keyRelease(&window, Qt::Key_Right);
        QCOMPARE(poll(*mKeys), none);
    }

    // A tap made while nothing polls (Escape closing a message in the main window) is not kept
    // for a playback window that opens later; nor is one left over when the polling stopped.
    void tapWhileNothingPollsIsForgotten() {
        QWidget window;
        window.show();
        QCOMPARE(poll(*mKeys), none);
        gNow += 60000;
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(poll(*mKeys), none);

        QTest::keyClick(&window, Qt::Key_Right); // polling now: kept for the next poll
        gNow += 60000;                           // ... which never came
        QCOMPARE(poll(*mKeys), none);
    }

    // A key held when the program lost the focus is forgotten: its release goes elsewhere.
    void heldKeyForgottenWhenFocusIsLost() {
        QWidget window;
        window.show();
        QTest::keyPress(&window, Qt::Key_Right);
        QTest::keyPress(&window, Qt::Key_Escape);
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QVERIFY(mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(!mKeys->AsyncKeyDown(KeyboardState::Escape));
    }

    // A quick Escape, pressed and released between two ticks of the playback window's key
    // timer, still ends playback (an empty playlist: nothing plays, only Escape leaves).
    void escapeTapEndsPlayback() {
        KeyboardState::SetClock(nullptr);
        PlaylistModel playlist;
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mContext, mSignIn);
        QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
        window->Play(&playlist);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QSignalSpy tick(window->findChild<QTimer*>(QStringLiteral("KeyDownTimer")),
                        &QTimer::timeout);
        QVERIFY(tick.wait()); // the keys are being polled
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(ended.size(), 1);
        QTRY_VERIFY(!OpenPlayback());
    }

    // Escape held down ends playback; its release goes to no window. The next playback window
    // has a filter of its own and does not take that Escape as still held.
    void keyHeldWhenPlaybackEndedIsNotCarriedOver() {
        KeyboardState::SetClock(nullptr);
        PlaylistModel playlist;
        for (int round = 0; round < 2; ++round) {
            auto* window = new BackdropWindow(mContext, mSignIn);
            QSignalSpy ended(window, &BackdropWindow::PlaybackEnded);
            window->Play(&playlist);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QSignalSpy tick(window->KeyDownTimer(), &QTimer::timeout);
            QVERIFY(tick.wait());
            QVERIFY(tick.wait()); // polled with nothing down: still open
            QCOMPARE(ended.size(), 0);
            QTest::keyPress(window, Qt::Key_Escape);
            QTRY_COMPARE(ended.size(), 1);
            QTRY_VERIFY(!OpenPlayback());
        }
    }
};

REELMONT_TEST_MAIN(KeyboardStateTest)
#include "tst_KeyboardState.moc"
