#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

// Which keys are down, asked by macOS virtual key code (0x35 Escape, 0x7B left arrow, 0x7C right
// arrow), as the playback window polls them every 30 ms. An application event filter follows
// every key press and release of the program's windows for as long as it lives: the playback
// window makes its own, so keys pressed before it opened or after it closed are never its
// concern.
//
// A poll sees a key down while it is held, and also once after a press that was released before
// that poll came: a quick tap falls between two polls and would otherwise be lost.
class KeyboardState : public QObject {
    Q_OBJECT
public:
    static constexpr int Escape = 0x35;
    static constexpr int LeftArrow = 0x7B;
    static constexpr int RightArrow = 0x7C;

    // Installs itself on the application (there must be one).
    explicit KeyboardState(QObject* parent = nullptr);
    // One poll's reading of a key: held now, or pressed since the last reading of it. Each
    // reading takes the tap it reports, so a tap is seen by one poll only.
    bool AsyncKeyDown(int keyCode);
    // Forgets every held key and tap (a release may never arrive, e.g. when the program loses
    // focus).
    void Clear() {
        mHeld.clear();
        mTapped.clear();
    }
    // Test setting: the clock in milliseconds that tells polls apart from idle times; nullptr
    // restores the steady clock. Only tests call it.
    static void SetClock(qint64 (*msNow)());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int CodeFor(int qtKey);
    static qint64 Now();
    bool Polling(qint64 now) const;
    QSet<int> mHeld;
    QSet<int> mTapped;
    qint64 mLastPoll = -1;
};
