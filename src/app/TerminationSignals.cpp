#include "app/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gFds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
volatile sig_atomic_t gDeadlineArmed = 0;

// The event loop did not end the program in time (a step that blocks the user-interface
// thread): end it here, as it was asked to end.
void onDeadline(int) {
    static const char message[] =
        "reelmont: asked to quit but still running after a termination signal; ending now\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(0);
}

void onSignal(int number) {
    const int saved = errno;
    // Counted from the first signal: repeats do not put it off.
    if (!gDeadlineArmed) {
        gDeadlineArmed = 1;
        ::alarm(TerminationSignals::DeadlineSeconds);
    }
    const char byte = static_cast<char>(number);
    // Async-signal-safe; a full pipe only drops a repeat of a signal already pending.
    [[maybe_unused]] const ssize_t written = ::write(gFds[0], &byte, 1);
    errno = saved;
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (gFds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gFds) != 0) {
        gFds[0] = gFds[1] = -1;
        return;
    }
    mNotifier = new QSocketNotifier(gFds[1], QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &TerminationSignals::ReadPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    struct sigaction deadline {};
    deadline.sa_handler = onDeadline;
    sigemptyset(&deadline.sa_mask);
    ::sigaction(SIGALRM, &deadline, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!mNotifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        ::sigaction(number, &action, nullptr);
    // Ending normally (after the loop has saved) is not a hang.
    ::alarm(0);
    ::sigaction(SIGALRM, &action, nullptr);
    gDeadlineArmed = 0;
    ::close(gFds[0]);
    ::close(gFds[1]);
    gFds[0] = gFds[1] = -1;
}

void TerminationSignals::ReadPending() {
    char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(gFds[1], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit Received(static_cast<unsigned char>(bytes[i]));
}
