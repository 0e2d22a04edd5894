#include "playback/KeyboardState.h"
#include "support/TestMain.h"

#include <QWidget>

// Held keys as the playback window polls them, by macOS key code.
class KeyboardStateTest : public QObject {
    Q_OBJECT
private slots:
    void tracksHeldKeys() {
        KeyboardState::instance()->Clear();
        QWidget window;
        window.show();
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QTest::keyPress(&window, Qt::Key_Right);
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::LeftArrow));
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::Escape));

        // Auto-repeat sends release/press pairs while the key stays down.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(&window, &repeatRelease);
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));

        QTest::keyPress(&window, Qt::Key_Escape);
        QTest::keyPress(&window, Qt::Key_Left);
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::Escape));
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::LeftArrow));
        QTest::keyRelease(&window, Qt::Key_Right);
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::Escape));

        // Other keys are not tracked under these codes.
        QTest::keyPress(&window, Qt::Key_A);
        QVERIFY(!KeyboardState::AsyncKeyDown(0x00));
    }

    // A key held when the program lost the focus is forgotten: its release goes elsewhere.
    void heldKeyForgottenWhenFocusIsLost() {
        KeyboardState::instance()->Clear();
        QWidget window;
        window.show();
        QTest::keyPress(&window, Qt::Key_Right);
        QTest::keyPress(&window, Qt::Key_Escape);
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QApplicationStateChangeEvent active(Qt::ApplicationActive);
        QCoreApplication::sendEvent(qApp, &active);
        QVERIFY(KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
        QCoreApplication::sendEvent(qApp, &inactive);
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::RightArrow));
        QVERIFY(!KeyboardState::AsyncKeyDown(KeyboardState::Escape));
    }
};

REELMONT_TEST_MAIN(KeyboardStateTest)
#include "tst_KeyboardState.moc"
