#pragma once

// Shared by every fuzz target and by the replay program that runs the corpora in the test suite.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace Fuzz {

// One application object for the whole run (Qt's file, JSON and socket classes want one).
inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "reelmont-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A file in the temporary folder that each input is written to, for the readers that take paths.
inline QString ScratchPath(const QString& name) {
    return QDir::tempPath() +
           QStringLiteral("/reelmont-fuzz-%1-").arg(QCoreApplication::applicationPid()) + name;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

// A path built from an identifier that came from outside stays under its prefix as exactly one
// segment: it cannot name another path, a query or a fragment.
inline bool OneSegmentUnder(const QString& path, const QString& prefix) {
    if (!path.startsWith(prefix))
        return false;
    const QString rest = path.mid(prefix.size());
    return !rest.isEmpty() && !rest.contains(u'/') && !rest.contains(u'?') &&
           !rest.contains(u'#') && !rest.contains(u'\\') && rest != QLatin1String("..") &&
           rest != QLatin1String(".");
}

// A broken promise of the code under test: stop so the fuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    qCritical("fuzz check failed: %s", what);
    std::abort();
}

} // namespace Fuzz

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            Fuzz::Fail(#cond);                                                                     \
    } while (false)
