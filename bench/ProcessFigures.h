#pragma once

// What the benchmarks read of a process and the machine from /proc, and how they sum it up.
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <unistd.h>

namespace ProcessFigures {

// A field of this process's /proc/self/status ("VmRSS", "RssAnon", "Threads", ...) as its
// number (KiB for sizes); -1 when it is not there.
inline long OwnStatus(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// CPU-seconds (user + system, all threads) of a process so far; -1 when it is gone.
inline double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Resident memory of a process in KiB; -1 when it is gone.
inline long ResidentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Resident memory of a process split by what backs it, in KiB, from /proc/PID/smaps_rollup:
// anonymous pages (the heap, frame buffers, thread stacks) and the rest (mapped libraries and
// files, shared memory such as the X server's image buffers). All -1 when the process is gone.
struct Memory {
    long rssKb = -1;
    long anonKb = -1;
    long fileKb() const { return rssKb < 0 || anonKb < 0 ? -1 : rssKb - anonKb; }
};

inline Memory ResidentSplit(qint64 pid) {
    Memory memory;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const auto kb = [&line](qsizetype at) {
            return line.mid(at).trimmed().split(' ').first().toLong();
        };
        if (line.startsWith("Rss:"))
            memory.rssKb = kb(4);
        else if (line.startsWith("Anonymous:"))
            memory.anonKb = kb(10);
    }
    return memory;
}

// The highest resident memory seen over a run, with its split at that moment.
struct PeakMemory {
    Memory peak;
    void Sample(qint64 pid) {
        const Memory now = ResidentSplit(pid);
        if (now.rssKb > peak.rssKb)
            peak = now;
    }
    // "RSS anon file" in MB, as the benchmarks print it.
    QString Text() const {
        if (peak.rssKb < 0)
            return QStringLiteral("      -      -      -");
        return QStringLiteral("%1 %2 %3")
            .arg(peak.rssKb / 1024.0, 6, 'f', 0)
            .arg(peak.anonKb / 1024.0, 6, 'f', 0)
            .arg(peak.fileKb() / 1024.0, 6, 'f', 0);
    }
};

// mpv playing the same files in a loop beside a benchmark, as the anchor its memory is set
// beside: on the X display when there is one, else decoding without a picture. Stopped with the
// object.
class MpvBeside {
public:
    explicit MpvBeside(const QStringList& files) {
        const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral("mpv"),
                       QStringList{QStringLiteral("--no-config"), QStringLiteral("--really-quiet"),
                                   x11 ? QStringLiteral("--vo=x11") : QStringLiteral("--vo=null"),
                                   QStringLiteral("--ao=null"),
                                   QStringLiteral("--loop-playlist=inf")} +
                           files);
        mProcess.waitForStarted(5000);
    }
    ~MpvBeside() {
        mProcess.terminate();
        if (!mProcess.waitForFinished(3000))
            mProcess.kill();
        mProcess.waitForFinished(3000);
    }
    // Its resident memory now (all -1 when mpv is missing or gone), and the peak so far.
    Memory Now() {
        const Memory now = ResidentSplit(mProcess.processId());
        if (now.rssKb > mPeakKb)
            mPeakKb = now.rssKb;
        return now;
    }
    long PeakKb() const { return mPeakKb; }

private:
    QProcess mProcess;
    long mPeakKb = -1;
};

// The machine's load averages over 1, 5 and 15 minutes, as the kernel writes them.
inline QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).section(' ', 0, 2);
}

// The median of the values measured (-1 stands for none and is left out); -1 when there are none.
inline double Median(QList<double> values) {
    values.removeAll(-1);
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace ProcessFigures
