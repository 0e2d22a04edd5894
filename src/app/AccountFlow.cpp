#include "app/AccountFlow.h"

#include "account/ConnectWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "app/App.h"
#include "editor/MainWindow.h"
#include "playback/BackdropWindow.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QTimer>

namespace AccountFlow {

void Install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    UserAuthenticator* auth = UserAuthenticator::instance();
    QObject::connect(auth, &UserAuthenticator::StartLoginTimer, auth, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->LoginTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::StartRefreshTimer, auth, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->RefreshTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::StartValidateTimer, auth, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->ValidateTimer()->start();
    });
    QObject::connect(auth, &UserAuthenticator::CloseConnectWindow, auth, [] {
        if (ConnectWindow* w = ConnectWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::CloseLoginWindow, auth, [] {
        if (LoginWindow* w = LoginWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::ShowLoginWindow, auth, [] {
        LoginWindow* w = LoginWindow::instance();
        w->show();
        w->raise();
        w->activateWindow();
    });
    QObject::connect(auth, &UserAuthenticator::ShowConnectWindow, auth, [] {
        ConnectWindow* w = ConnectWindow::instance();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
    });
    QObject::connect(auth, &UserAuthenticator::ShowMainWindow, auth, [](const QString& title) {
        MainWindow* w = MainWindow::instance();
        w->SetHost(App::instance());
        w->show();
        w->setWindowTitle(title);
        w->raise();
        w->activateWindow();
    });
    // The stored tokens were refused after an outage: playback first (it shows the main window
    // again as it ends), then the main window. The sign-in window is open by now.
    QObject::connect(auth, &UserAuthenticator::CloseMainWindow, auth, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<BackdropWindow*>(w) && w->isVisible())
                w->close();
        if (MainWindow* w = MainWindow::existing())
            w->close();
    });
    QObject::connect(auth, &UserAuthenticator::AlertRequested, auth,
                     [](const QString& text) { MessageBox::Alert(text); });
}

} // namespace AccountFlow
