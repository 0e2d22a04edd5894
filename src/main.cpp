#include "app/App.h"
#include "app/AppMenu.h"
#include "app/FileTypes.h"
#include "app/TerminationSignals.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    // The web view shares OpenGL contexts with the widgets; this must precede the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    FileTypes::Register();
    App app;

    // Paths on the command line are documents to open, as a file manager passes them.
    const QStringList documents = application.arguments().mid(1);
    app.Event_Open(!documents.isEmpty());
    if (app.quitRequested())
        return app.exitCode();
    if (documents.isEmpty())
        app.Event_NewDocument();
    else
        for (const QString& document : documents)
            app.Event_OpenDocument(document);
    if (app.quitRequested())
        return app.exitCode();

    // A shutdown, a logout or a kill closes the program as Quit does, so nothing is lost.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, &app,
                     [] { AppMenu::instance()->Quit(); });

    const int code = application.exec();
    app.Event_Close();
    return app.quitRequested() ? app.exitCode() : code;
}
