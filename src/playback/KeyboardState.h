#pragma once

#include <QObject>
#include <QSet>

// Which keys are held down now, asked by macOS virtual key code (0x35 Escape, 0x7B left arrow,
// 0x7C right arrow), as the playback window polls them. An application event filter follows
// every key press and release of the program's windows.
class KeyboardState : public QObject {
    Q_OBJECT
public:
    static constexpr int Escape = 0x35;
    static constexpr int LeftArrow = 0x7B;
    static constexpr int RightArrow = 0x7C;

    // The one filter, installed on the application on first use.
    static KeyboardState* instance();
    static bool AsyncKeyDown(int keyCode);
    // Forgets every held key (a release may never arrive, e.g. when the program loses focus).
    void Clear() { mHeld.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyboardState(QObject* parent);
    static int CodeFor(int qtKey);
    QSet<int> mHeld;
};
