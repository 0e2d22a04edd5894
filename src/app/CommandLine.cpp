/*
 * Turns the argument list into one action and the documents to open. Arguments are read left to
 * right: anything not starting with "-", and everything after "--", is collected as a document.
 * The first help, version or unknown option stops the reading at once and returns its message.
 * With no arguments the result is Run with no documents.
 */
#include "app/CommandLine.h"

#include "base/Version.h"

namespace CommandLine {

namespace {
QString HelpText() {
    return QStringLiteral("Usage: reelmont [OPTION]... [PLAYLIST]...\n"
                          "Plays a looping programme of videos on the waiting-room screen.\n"
                          "\n"
                          "Each PLAYLIST (.rmpl or .ztvp) replaces the playlist; if Reelmont is\n"
                          "already running, the file is handed to the running copy.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n"
                          "      --         treat every following argument as a playlist file\n");
}
} // namespace

Parsed Parse(const QStringList& arguments) {
    Parsed parsed;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" starts with '-' but is neither "--" nor a known option, so it ends as an
        // unknown option error. After "--", ["--", "-h"] gives Run with documents ["-h"].
        if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
            parsed.documents << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // The first of --help and --version wins, whatever follows.
            parsed.action = Parsed::Action::Help;
            parsed.message = HelpText();
            return parsed;
        } else if (argument == QLatin1String("--version")) {
            parsed.action = Parsed::Action::Version;
            parsed.message = QStringLiteral("Reelmont ") + Version::Text() + QLatin1Char('\n') +
                             Version::Copyright + QLatin1Char('\n');
            return parsed;
        } else {
            parsed.action = Parsed::Action::Error;
            parsed.message = QStringLiteral("reelmont: unknown option '%1'\n"
                                            "Try 'reelmont --help' for more information.\n")
                                 .arg(argument);
            // Documents gathered before the bad option are dropped, so ["a.rmpl", "-x", "b.rmpl"]
            // returns Error with no documents and nothing is opened.
            parsed.documents.clear();
            return parsed;
        }
    }
    return parsed;
}

} // namespace CommandLine
