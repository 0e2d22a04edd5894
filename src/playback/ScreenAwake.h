#pragma once

#include <QObject>
#include <QString>

// Keeps the screen awake while it is held: the desktop's screen saver, blanking and display power
// saving do not start. Nobody touches the TV while the programme plays, so to the desktop the
// session looks idle.
//
// Asks the desktop over the session bus (the freedesktop idle inhibit; GNOME's session manager
// and Xfce's screen saver where that is missing), never waiting for the answer; on X11 it also
// suspends the X server's own saver and power-saving timers. Both are let go by Release, by the
// destructor, and by the bus and the X server themselves when the program dies, so a crash never
// leaves the screen on for good.
class ScreenAwake : public QObject {
    Q_OBJECT
public:
    explicit ScreenAwake(QObject* parent = nullptr);
    ~ScreenAwake() override;

    void Hold();
    void Release();
    bool IsHeld() const { return mHeld; }
    // The bus name of the desktop service that holds the screen for us; empty while none does.
    QString DesktopService() const;

signals:
    // The desktop has answered the last Hold: DesktopService() holds the screen, or is empty when
    // no desktop service could.
    void DesktopAnswered();

private:
    // Asks the desktop services in turn from `first`, until one holds the screen.
    void AskDesktop(int first);
    void HoldX11();
    void ReleaseX11();

    bool mHeld = false;
    // An inhibit request is on its way; its answer decides.
    bool mAsking = false;
    // Which desktop service holds our inhibit (an index of the table in the .cpp), and its cookie.
    int mDesktop = -1;
    uint mCookie = 0;
    bool mSaverSuspended = false;
    bool mPowerSavingDisabled = false;
};
