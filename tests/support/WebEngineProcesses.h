#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <unistd.h>

// The web engine's helper processes (zygotes, renderers, GPU and utility processes) started
// from this process, found through /proc.
namespace WebEngineProcesses {
inline QList<int> Alive() {
    QHash<int, int> parentOf;
    QHash<int, QByteArray> nameOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('(');
        const int close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (rest.size() < 2 || rest[0] == "Z") // a zombie is gone already
            continue;
        nameOf[pid] = line.mid(open + 1, close - open - 1);
        parentOf[pid] = rest[1].toInt();
    }
    QList<int> found;
    const int self = int(getpid());
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        if (!nameOf.value(it.key()).startsWith("QtWebEngineProc"))
            continue;
        for (int p = it.value(); p > 1; p = parentOf.value(p, 0))
            if (p == self) {
                found << it.key();
                break;
            }
    }
    return found;
}

// A process's resident memory in kB ("VmRSS"), or its proportional share ("Pss", which splits
// pages shared between processes); 0 when it is gone.
inline long MemoryKb(qint64 pid, const QByteArray& field) {
    QFile file(field == "Pss" ? QStringLiteral("/proc/%1/smaps_rollup").arg(pid)
                              : QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLong();
    return 0;
}

// Each process with its role from its command line ("zygote", "renderer", "utility:audio...").
inline QString Describe(const QList<int>& pids) {
    QStringList roles;
    for (int pid : pids) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QString role = QStringLiteral("?");
        if (file.open(QIODevice::ReadOnly)) {
            QString sub;
            for (const QByteArray& arg : file.readAll().split('\0')) {
                if (arg.startsWith("--type="))
                    role = QString::fromUtf8(arg.mid(7));
                else if (arg.startsWith("--utility-sub-type="))
                    sub = QString::fromUtf8(arg.mid(19));
            }
            if (!sub.isEmpty())
                role += QLatin1Char(':') + sub;
        }
        roles << QStringLiteral("%1 %2").arg(pid).arg(role);
    }
    return roles.join(QStringLiteral(", "));
}

// Whether a process is still running (not gone, not a zombie).
inline bool Running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}
} // namespace WebEngineProcesses
