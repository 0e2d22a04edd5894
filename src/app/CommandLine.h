#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help and --version print and end; every other argument is a
// document to open, and "--" makes the rest documents even when they begin with "-".
namespace CommandLine {

struct Parsed {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QStringList documents;
    // For Help and Version: the text for standard output; for Error: the text for standard error.
    QString message;
};

// `arguments` without the program name.
Parsed Parse(const QStringList& arguments);

// Exit status for an unknown option, as other command-line programs use it.
inline constexpr int UsageError = 2;

} // namespace CommandLine
