#pragma once

#include <QObject>
#include <QSet>

// The playback keys as they go down and up, named by macOS virtual key code (0x35 Escape, 0x7B
// left arrow, 0x7C right arrow). An application event filter follows every key press and release
// of the program's windows for as long as it lives, whichever child has the focus (a web view
// takes it): the playback window makes its own, so keys pressed before it opened or after it
// closed are never its concern, and a key already held when it opens counts only once it is
// pressed again.
class KeyboardState : public QObject {
    Q_OBJECT
public:
    static constexpr int Escape = 0x35;
    static constexpr int LeftArrow = 0x7B;
    static constexpr int RightArrow = 0x7C;

    // Installs itself on the application (there must be one).
    explicit KeyboardState(QObject* parent = nullptr);
    // The key is held now: its press was seen and its release not yet.
    bool IsDown(int keyCode) const { return mHeld.contains(keyCode); }

signals:
    // Once per press and once per release of a key above; auto-repeat is neither.
    void Pressed(int keyCode);
    void Released(int keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static int CodeFor(int qtKey);
    // Forgets every held key, each with its Released (a release may never arrive, e.g. when the
    // program loses focus).
    void ReleaseAll();
    QSet<int> mHeld;
};
