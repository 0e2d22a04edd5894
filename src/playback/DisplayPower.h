#pragma once

#include <QObject>
#include <QString>

class CecLink;
class QThread;

// Puts the display to sleep while the practice is closed and wakes it at opening, by whatever
// the machine offers: on X11 the server's DPMS (forced off and on, its own setting restored at
// wake); elsewhere, or on an X server without DPMS, the desktop over the session bus (GNOME's
// display configuration, KDE's power management); and, when asked for, the TV itself over
// HDMI-CEC (standby; power on and switch to our input). Where nothing is offered it does nothing
// and says so once in the log: the black screen and the desktop's own blanking do the rest.
//
// Never blocks the window thread: the bus is asked asynchronously, and CEC, whose every call may
// wait on the adapter, runs in a thread of its own.
class DisplayPower : public QObject {
    Q_OBJECT
public:
    // How the display was put to sleep or woken.
    enum class Way { None, Dpms, Gnome, Kde };
    Q_ENUM(Way)

    explicit DisplayPower(bool useCec, QObject* parent = nullptr);
    // `cecLibrary` names the libcec to load (a name that does not load is a PC without libcec).
    DisplayPower(bool useCec, const QString& cecLibrary, QObject* parent = nullptr);
    ~DisplayPower() override;

    void Sleep();
    void Wake();
    // Whether the last request was Sleep.
    bool IsAsleep() const { return mAsleep; }
    // CEC from the next request on; the link is opened only when first used.
    void SetUseCec(bool use);

signals:
    // The display has done the last request (asleep or awake) through `way`; None when nothing
    // here could (nothing else happens then).
    void DisplayAnswered(bool asleep, DisplayPower::Way way);
    // The TV has reported the state the last request asked for (confirmed), or did not after
    // every try, or CEC is not available (not confirmed).
    void CecAnswered(bool asleep, bool confirmed);

private:
    void Ask(bool asleep);
    bool AskX11(bool asleep);
    void AskDesktop(bool asleep, int desktop, int request);
    void AskCec(bool asleep);
    void OnCecAnswered(bool asleep, bool confirmed, const QString& problem);
    void OnCecUnavailable(const QString& why);
    void LogOnce(bool& said, const QString& line);

    bool mUseCec;
    QString mCecLibrary;
    bool mAsleep = false;
    // Each request is numbered; an answer to an older one is dropped.
    int mRequest = 0;
    // DPMS was off when we put the display to sleep: it is switched off again at wake.
    bool mDpmsWasDisabled = false;
    QThread* mCecThread = nullptr;
    CecLink* mCec = nullptr;
    bool mSaidNoDisplayWay = false;
    bool mSaidNoCec = false;
};
