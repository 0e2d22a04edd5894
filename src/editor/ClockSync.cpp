/*
 * Sends an asynchronous D-Bus Properties.Get for the time service's NTPSynchronized property and
 * runs the callback only from the reply handler, only on a boolean false.
 */
#include "editor/ClockSync.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace ClockSync {

void WhenNotSynchronised(QObject* receiver, std::function<void()> notSynchronised) {
    const QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus the callback is never called.
    if (!bus.isConnected())
        return;
    const QString service = QStringLiteral("org.freedesktop.timedate1");
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << service << QStringLiteral("NTPSynchronized");
    // The service is started on demand, which may take a moment on a busy machine.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, 25000), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver,
                     [watcher, notSynchronised = std::move(notSynchronised)] {
                         // deleteLater defers the deletion until control returns to the event
                         // loop, so the reply is still read from the watcher below.
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         if (reply.isError())
                             return;
                         const QVariant value = reply.value().variant();
                         // A value of any other type is ignored like an error.
                         if (value.typeId() == QMetaType::Bool && !value.toBool())
                             notSynchronised();
                     });
}

} // namespace ClockSync
