/*
 * Keeps one line per key and logs only a new or changed line; Forget drops a key, and Lines
 * returns the lines kept.
 */
#include "playback/PlaybackProblems.h"

#include "base/SystemLog.h"

void PlaybackProblems::Note(const QString& key, const QString& line, bool download) {
    for (Problem& problem : mProblems) {
        if (problem.key != key)
            continue;
        // A download problem is never replaced by one that is not a download, and a repeated line
        // is not logged again.
        if ((problem.download && !download) || problem.line == line)
            return;
        problem = {key, line, download};
        SystemLog::error(line);
        return;
    }
    mProblems.append({key, line, download});
    SystemLog::error(line);
}

void PlaybackProblems::Forget(const QString& key) {
    mProblems.removeIf([&](const Problem& problem) { return problem.key == key; });
}

QStringList PlaybackProblems::Lines() const {
    QStringList lines;
    for (const Problem& problem : mProblems)
        lines << problem.line;
    return lines;
}
