#pragma once

#include <QObject>

#include <functional>

// Whether the system keeps this computer's clock in time: asks systemd's time service
// (org.freedesktop.timedate1, its NTPSynchronized property, on the system bus) without waiting
// for the answer.
namespace ClockSync {

// Calls `notSynchronised` on `receiver`'s thread if the time service answers that the clock is
// not synchronised. Without a system bus or the service, or when it cannot answer, nothing is
// said: only a clear "no" is worth telling a person.
void WhenNotSynchronised(QObject* receiver, std::function<void()> notSynchronised);

} // namespace ClockSync
