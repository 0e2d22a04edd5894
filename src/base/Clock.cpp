/*
 * Supplies the system's clocks: the steady clock for monotonic milliseconds and the current time
 * in UTC.
 */
#include "base/Clock.h"

#include <chrono>

namespace {
class SystemClock final : public Clock {
public:
    qint64 MonotonicMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    QDateTime WallNow() const override { return QDateTime::currentDateTimeUtc(); }
};
} // namespace

const Clock& Clock::System() {
    // A single instance, made on the first call and kept for the life of the process.
    static const SystemClock clock;
    return clock;
}
