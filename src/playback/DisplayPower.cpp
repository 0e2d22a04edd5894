#include "playback/DisplayPower.h"

#include "playback/DesktopSession.h"

#include "base/SystemLog.h"
#include "playback/CecLink.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>
#include <iterator>

// Last: Xlib defines macros (None, Bool, Status, ...) that clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
// Xlib's None would take the place of Way::None; nothing below needs the macro.
#undef None

namespace {

// The desktops that switch the display off and on over the session bus, asked in this order.
struct Desktop {
    const char* service;
    const char* path;
    DisplayPower::Way way;
};
constexpr Desktop Desktops[] = {
    // GNOME (Mutter, on Wayland and X11): the display configuration's power-save mode.
    {"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig", DisplayPower::Way::Gnome},
    // KDE Plasma: the power manager's screen control.
    {"org.kde.Solid.PowerManagement", "/org/kde/Solid/PowerManagement/Actions/DPMSControl",
     DisplayPower::Way::Kde},
};
constexpr int DesktopCount = int(std::size(Desktops));
constexpr int GnomeOn = 0;
constexpr int GnomeOff = 3;
constexpr int AnswerTimeoutMs = 10000;
// The CEC thread is let finish a command at the end for this long, then left to the exit.
constexpr int CecEndWaitMs = 2000;

QString Name(const char* text) {
    return QString::fromLatin1(text);
}

QDBusMessage Request(int desktop, bool asleep, bool kdeFallback = false) {
    const Desktop& d = Desktops[desktop];
    if (d.way == DisplayPower::Way::Gnome) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            Name(d.service), Name(d.path), QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Set"));
        call << Name(d.service) << QStringLiteral("PowerSaveMode")
             << QVariant::fromValue(QDBusVariant(asleep ? GnomeOff : GnomeOn));
        return call;
    }
    if (kdeFallback) {
        // Older Plasma has no turnOn: the display wakes on activity, as it would for a person.
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("SimulateUserActivity"));
    }
    return QDBusMessage::createMethodCall(
        Name(d.service), Name(d.path),
        QStringLiteral("org.kde.Solid.PowerManagement.Actions.DPMSControl"),
        asleep ? QStringLiteral("turnOff") : QStringLiteral("turnOn"));
}

} // namespace

DisplayPower::DisplayPower(bool useCec, QObject* parent)
    : DisplayPower(useCec, QStringLiteral("libcec.so.6"), parent) {}

DisplayPower::DisplayPower(bool useCec, const QString& cecLibrary, QObject* parent)
    : QObject(parent), mUseCec(useCec), mCecLibrary(cecLibrary) {}

DisplayPower::~DisplayPower() {
    if (!mCecThread)
        return;
    // The link closes the adapter in its own thread, then the thread ends. A command stuck on
    // the adapter is not waited for past a moment: the thread then ends with the program.
    connect(mCec, &QObject::destroyed, mCecThread, &QThread::quit, Qt::DirectConnection);
    mCec->deleteLater();
    if (mCecThread->wait(QDeadlineTimer(CecEndWaitMs)))
        delete mCecThread;
}

void DisplayPower::Sleep() {
    Ask(true);
}

void DisplayPower::Wake() {
    Ask(false);
}

void DisplayPower::SetUseCec(bool use) {
    mUseCec = use;
}

void DisplayPower::Ask(bool asleep) {
    mAsleep = asleep;
    const int request = ++mRequest;
    if (mUseCec)
        AskCec(asleep);
    if (AskX11(asleep)) {
        emit DisplayAnswered(asleep, Way::Dpms);
        return;
    }
    AskDesktop(asleep, 0, request);
}

bool DisplayPower::AskX11(bool asleep) {
    Display* display = DesktopSession::X11Display();
    int event = 0;
    int error = 0;
    if (!display || !DPMSQueryExtension(display, &event, &error) || !DPMSCapable(display))
        return false;
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    if (asleep) {
        // The server takes a forced level only while DPMS is on; the user's choice comes back
        // at wake.
        if (!enabled) {
            DPMSEnable(display);
            mDpmsWasDisabled = true;
        }
        DPMSForceLevel(display, DPMSModeOff);
    } else {
        DPMSForceLevel(display, DPMSModeOn);
        if (mDpmsWasDisabled)
            DPMSDisable(display);
        mDpmsWasDisabled = false;
    }
    XFlush(display);
    return true;
}

void DisplayPower::AskDesktop(bool asleep, int desktop, int request) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        LogOnce(mSaidNoDisplayWay,
                QStringLiteral("The display cannot be switched off and on here (no session bus: ") +
                    bus.lastError().message() + QStringLiteral("); the screen shows black"));
        emit DisplayAnswered(asleep, Way::None);
        return;
    }
    QDBusMessage call = Request(desktop, asleep);
    // A desktop service that is not running is not started for this.
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, AnswerTimeoutMs), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, asleep, desktop, request](QDBusPendingCallWatcher* answer) {
            answer->deleteLater();
            if (request != mRequest)
                return;
            const QDBusPendingReply<> reply = *answer;
            const Way way = Desktops[desktop].way;
            if (!reply.isError()) {
                emit DisplayAnswered(asleep, way);
                return;
            }
            if (way == Way::Kde && !asleep && reply.error().type() == QDBusError::UnknownMethod) {
                QDBusMessage activity = Request(desktop, asleep, true);
                activity.setAutoStartService(false);
                QDBusConnection::sessionBus().asyncCall(activity, AnswerTimeoutMs);
                emit DisplayAnswered(asleep, way);
                return;
            }
            if (DesktopSession::ServiceAbsent(reply.error()) && desktop + 1 < DesktopCount) {
                AskDesktop(asleep, desktop + 1, request);
                return;
            }
            if (DesktopSession::ServiceAbsent(reply.error()))
                LogOnce(mSaidNoDisplayWay,
                        QStringLiteral("The display cannot be switched off and on here (no "
                                       "DPMS, no desktop offers it); the screen shows black"));
            else
                SystemLog::error(QStringLiteral("The desktop did not switch the display %1 (")
                                     .arg(asleep ? QStringLiteral("off") : QStringLiteral("on")) +
                                 reply.error().message() + QLatin1Char(')'));
            emit DisplayAnswered(asleep, Way::None);
        });
}

void DisplayPower::AskCec(bool asleep) {
    if (!mCecThread) {
        mCecThread = new QThread;
        mCecThread->setObjectName(QStringLiteral("HDMI-CEC"));
        mCec = new CecLink(mCecLibrary);
        mCec->moveToThread(mCecThread);
        connect(mCec, &CecLink::Answered, this, &DisplayPower::OnCecAnswered);
        connect(mCec, &CecLink::Unavailable, this, &DisplayPower::OnCecUnavailable);
        mCecThread->start();
    }
    QPointer<CecLink> cec(mCec);
    QMetaObject::invokeMethod(
        mCec,
        [cec, asleep] {
            if (cec)
                cec->Ask(asleep);
        },
        Qt::QueuedConnection);
}

void DisplayPower::OnCecAnswered(bool asleep, bool confirmed, const QString& problem) {
    if (asleep != mAsleep)
        return;
    if (!problem.isEmpty())
        SystemLog::error(problem);
    emit CecAnswered(asleep, confirmed);
}

void DisplayPower::OnCecUnavailable(const QString& why) {
    LogOnce(mSaidNoCec, why);
}

void DisplayPower::LogOnce(bool& said, const QString& line) {
    if (!said) {
        said = true;
        SystemLog::error(line);
    }
}
