#pragma once

#include "account/WindowContext.h"

#include <QObject>
#include <QPointer>

class ConnectWindow;
class EULAWindow;
class LoginWindow;
class MainWindow;
class MainWindowHost;

// Makes the windows follow the authenticator: the agreement, sign-in, connecting and main
// windows, and its alerts. It opens those windows and keeps them, so nothing looks a window up:
// the account windows only tell the authenticator what the user did, and the application object
// asks this flow for the main window. Quitting stays with the application object (App), which
// listens to UserAuthenticator::QuitRequested.
//
// The windows it opens get `context`, the main window also `host` (which may be null); the
// owner (the application object, or a test) keeps `context` alive for as long as the flow.
class AccountFlow : public QObject {
    Q_OBJECT
public:
    AccountFlow(const WindowContext& context, MainWindowHost* host, QObject* parent);

    // Each shows its window, the one already open when there is one, and returns it.
    EULAWindow* ShowAgreement();
    LoginWindow* ShowLogin();
    ConnectWindow* ShowConnect();

    // The windows open now (nullptr when closed).
    EULAWindow* Agreement() const;
    LoginWindow* Login() const;
    ConnectWindow* Connecting() const;
    MainWindow* Main() const;

private:
    void ShowMain(const QString& title);
    void CloseMain();

    WindowContext mContext;
    QPointer<MainWindowHost> mHost;
    QPointer<EULAWindow> mAgreement;
    QPointer<LoginWindow> mLogin;
    QPointer<ConnectWindow> mConnect;
    QPointer<MainWindow> mMain;
};
