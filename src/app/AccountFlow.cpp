#include "app/AccountFlow.h"

#include "account/ConnectWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "base/OutsideText.h"
#include "editor/MainWindow.h"
#include "playback/BackdropWindow.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QTimer>

namespace AccountFlow {

void Install(const WindowContext& context, MainWindowHost* host, QObject* owner) {
    UserAuthenticator* auth = &context.authenticator;
    QObject::connect(auth, &UserAuthenticator::StartLoginTimer, owner, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->LoginTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::StartRefreshTimer, owner, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->RefreshTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::StartValidateTimer, owner, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->ValidateTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::CloseConnectWindow, owner, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::CloseLoginWindow, owner, [] {
        if (LoginWindow* w = LoginWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::ShowLoginWindow, owner, [context] {
        LoginWindow* w = LoginWindow::instance(context);
        w->show();
        w->raise();
        w->activateWindow();
    });
    QObject::connect(auth, &UserAuthenticator::ShowConnectWindow, owner, [context] {
        ConnectWindow* w = ConnectWindow::instance(context);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
    });
    QObject::connect(auth, &UserAuthenticator::ShowMainWindow, owner,
                     [context, host](const QString& title) {
                         MainWindow* w = MainWindow::existing();
                         if (!w)
                             w = new MainWindow(context);
                         w->SetHost(host);
                         w->show();
                         // The practice's name comes from the service.
                         w->setWindowTitle(OutsideText::Shown(title));
                         w->raise();
                         w->activateWindow();
                     });
    // The stored tokens were refused after an outage: playback first (it shows the main window
    // again as it ends), then the main window. The sign-in window is open by now.
    QObject::connect(auth, &UserAuthenticator::CloseMainWindow, owner, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BackdropWindow*>(w) && w->isVisible())
                w->close();
        if (MainWindow* w = MainWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::AlertRequested, owner,
                     [](const QString& text) { MessageBox::Alert(text); });
}

} // namespace AccountFlow
