#include "app/App.h"
#include "app/CommandLine.h"
#include "app/SystemdNotifier.h"
#include "app/TerminationSignals.h"
#include "base/FileTypes.h"
#include "base/HeapSettings.h"
#include "playback/VideoOutput.h"
#include "widgets/AppMenu.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <cstdio>

namespace {
// An alert that ends the program before it starts (another copy runs) is answered in main's
// loop, which the alert's answer ends.
int FinishAlerts(QApplication& application, const App& app) {
    if (MessageBox::OpenCount() > 0)
        application.exec();
    return app.ExitCode();
}
} // namespace

int main(int argc, char* argv[]) {
    HeapSettings::Apply();
    // The command line is read before anything else: --help, --version and a wrong option need
    // no display and leave a running copy and the preferences alone.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine::Parsed command = CommandLine::Parse(arguments);
    switch (command.action) {
    case CommandLine::Parsed::Action::Help:
    case CommandLine::Parsed::Action::Version:
        std::fputs(command.message.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Parsed::Action::Error:
        std::fputs(command.message.toLocal8Bit().constData(), stderr);
        return CommandLine::UsageError;
    case CommandLine::Parsed::Action::Run:
        break;
    }

    // Without a graphics card, video and web pages are drawn without OpenGL: decided here, as
    // Qt reads it when the application starts.
    VideoOutput::PrepareProcess();
    // The web view shares OpenGL contexts with the widgets; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt sees only the program name: every argument has been read above, and a document whose
    // name looks like one of Qt's own options must stay a document.
    static int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/artwork/reelmont.svg")));
    // Ties the windows to the desktop entry (task bar grouping, Wayland application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("reelmont"));

    FileTypes::Register();
    // Under the systemd unit: ready once a window shows, and the watchdog's pings.
    SystemdNotifier systemd;
    App app;

    // Paths on the command line are documents to open, as a file manager passes them.
    const QStringList& documents = command.documents;
    app.OnOpen(!documents.isEmpty());
    if (app.QuitRequested())
        return FinishAlerts(application, app);
    if (documents.isEmpty())
        app.OnNewDocument();
    else
        for (const QString& document : documents)
            app.OnOpenDocument(document);
    if (app.QuitRequested())
        return FinishAlerts(application, app);

    // A shutdown, a logout or a kill closes the program as Quit does, so nothing is lost. It is
    // not a question: a window that would refuse to close (a dialog waiting for its request) does
    // not keep the program, and nothing afterwards waits for a click.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, &app, [&app] {
        app.SetUnattendedEnd();
        if (AppMenu* menu = app.Menu())
            menu->Quit();
        QCoreApplication::exit(0);
    });

    const int code = application.exec();
    if (app.OnClose())
        application.exec();
    return app.QuitRequested() ? app.ExitCode() : code;
}
