#include "playback/ScreenAwake.h"

#include "playback/DesktopSession.h"

#include "base/SystemLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <iterator>

// Last: Xlib defines macros (None, Bool, Status, ...) that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The desktop services that hold the screen awake, in the order they are asked. GNOME and KDE
// answer the freedesktop name (GNOME through its settings daemon, which forwards to the session
// manager); the session manager itself is asked where that proxy is missing; Xfce's screen
// saver answers only its own name, with the same methods.
struct Desktop {
    const char* service;
    const char* path;
    const char* release;
    bool gnomeSession;
};
constexpr Desktop Desktops[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "UnInhibit", false},
    {"org.gnome.SessionManager", "/org/gnome/SessionManager", "Uninhibit", true},
    {"org.xfce.ScreenSaver", "/org/xfce/ScreenSaver", "UnInhibit", false},
};
constexpr int DesktopCount = int(std::size(Desktops));
// GNOME's session manager: inhibit "the session being marked idle" (blanking, saver, sleep).
constexpr uint GnomeInhibitIdle = 8;
// A desktop that does not answer within this long is taken as absent.
constexpr int AnswerTimeoutMs = 10000;

QString Name(const char* text) {
    return QString::fromLatin1(text);
}

QDBusMessage Call(int desktop, const char* method) {
    const Desktop& d = Desktops[desktop];
    // The services use their bus name as interface name too.
    return QDBusMessage::createMethodCall(Name(d.service), Name(d.path), Name(d.service),
                                          Name(method));
}

void LogOnce(bool& said, const QString& line) {
    if (!said) {
        said = true;
        SystemLog::error(line);
    }
}

// Fire and forget: if it is lost, the desktop still lets go when the program leaves the bus.
void SendRelease(int desktop, uint cookie) {
    if (!QCoreApplication::instance())
        return;
    QDBusMessage call = Call(desktop, Desktops[desktop].release);
    call << cookie;
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(call, AnswerTimeoutMs);
}

} // namespace

ScreenAwake::ScreenAwake(QObject* parent) : QObject(parent) {}

ScreenAwake::~ScreenAwake() {
    Release();
}

QString ScreenAwake::DesktopService() const {
    return mDesktop >= 0 ? Name(Desktops[mDesktop].service) : QString();
}

void ScreenAwake::Hold() {
    if (mHeld)
        return;
    mHeld = true;
    HoldX11();
    // An answer still on its way to an earlier Hold serves this one.
    if (!mAsking)
        AskDesktop(0);
}

void ScreenAwake::Release() {
    if (!mHeld)
        return;
    mHeld = false;
    ReleaseX11();
    if (mDesktop >= 0)
        SendRelease(mDesktop, mCookie);
    mDesktop = -1;
    mCookie = 0;
}

void ScreenAwake::AskDesktop(int first) {
    static bool saidNoBus = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        LogOnce(saidNoBus, QStringLiteral("No session bus, so the desktop may blank the screen "
                                          "during playback (") +
                               bus.lastError().message() + QLatin1Char(')'));
        emit DesktopAnswered();
        return;
    }
    QDBusMessage call = Call(first, "Inhibit");
    const QString reason = QStringLiteral("Playing the waiting-room programme");
    if (Desktops[first].gnomeSession)
        call << QCoreApplication::applicationName() << uint(0) << reason << GnomeInhibitIdle;
    else
        call << QCoreApplication::applicationName() << reason;
    // A service that is not running is not started for this.
    call.setAutoStartService(false);
    mAsking = true;
    // The answer may come after this object is gone (the window closed meanwhile): the watcher
    // lives on its own, and a cookie that nobody wants any more is given back at once.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs));
    QPointer<ScreenAwake> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
            [self, first](QDBusPendingCallWatcher* answer) {
                static bool saidNoDesktop = false;
                answer->deleteLater();
                const QDBusPendingReply<uint> reply = *answer;
                ScreenAwake* awake = self.data();
                if (awake)
                    awake->mAsking = false;
                const bool wanted = awake && awake->mHeld;
                if (reply.isError()) {
                    if (!wanted)
                        return;
                    if (DesktopSession::ServiceAbsent(reply.error()) && first + 1 < DesktopCount) {
                        awake->AskDesktop(first + 1);
                        return;
                    }
                    LogOnce(saidNoDesktop,
                            QStringLiteral("The desktop could not be asked to keep the screen "
                                           "awake during playback (") +
                                reply.error().message() + QLatin1Char(')'));
                    emit awake->DesktopAnswered();
                    return;
                }
                if (!wanted) {
                    SendRelease(first, reply.value());
                    return;
                }
                awake->mDesktop = first;
                awake->mCookie = reply.value();
                emit awake->DesktopAnswered();
            });
}

void ScreenAwake::HoldX11() {
    Display* display = DesktopSession::X11Display();
    if (!display)
        return;
    int event = 0;
    int error = 0;
    // The saver extension's suspend stops the DPMS timer as well, and the X server ends it by
    // itself if the program dies. DPMS is switched off by hand only on a server without it, and
    // only if it was on.
    if (XScreenSaverQueryExtension(display, &event, &error)) {
        XScreenSaverSuspend(display, True);
        mSaverSuspended = true;
    } else if (DPMSQueryExtension(display, &event, &error) && DPMSCapable(display)) {
        CARD16 level = 0;
        BOOL enabled = False;
        if (DPMSInfo(display, &level, &enabled) && enabled) {
            DPMSDisable(display);
            mPowerSavingDisabled = true;
        }
    }
    // A saver already running (the programme started by itself on an idle screen) ends now.
    XResetScreenSaver(display);
    XFlush(display);
}

void ScreenAwake::ReleaseX11() {
    Display* display = DesktopSession::X11Display();
    if (display && mSaverSuspended)
        XScreenSaverSuspend(display, False);
    if (display && mPowerSavingDisabled)
        DPMSEnable(display);
    if (display && (mSaverSuspended || mPowerSavingDisabled))
        XFlush(display);
    mSaverSuspended = false;
    mPowerSavingDisabled = false;
}
