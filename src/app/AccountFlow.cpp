#include "app/AccountFlow.h"

#include "account/ConnectWindow.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "base/OutsideText.h"
#include "editor/MainWindow.h"
#include "widgets/MessageBox.h"

AccountFlow::AccountFlow(const WindowContext& context, MainWindowHost* host, QObject* parent)
    : QObject(parent), mContext(context), mHost(host) {
    UserAuthenticator* auth = &mContext.authenticator;
    connect(auth, &UserAuthenticator::CloseConnectWindow, this, [this] {
        if (mConnect)
            mConnect->close();
    });
    connect(auth, &UserAuthenticator::CloseLoginWindow, this, [this] {
        if (mLogin)
            mLogin->close();
    });
    connect(auth, &UserAuthenticator::ShowLoginWindow, this, [this] {
        LoginWindow* w = ShowLogin();
        w->raise();
        w->activateWindow();
    });
    connect(auth, &UserAuthenticator::SignInRefused, this, [this] {
        if (mLogin)
            mLogin->ShowRefusal();
    });
    connect(auth, &UserAuthenticator::ShowConnectWindow, this, [this] { ShowConnect(); });
    connect(auth, &UserAuthenticator::ShowMainWindow, this, &AccountFlow::ShowMain);
    connect(auth, &UserAuthenticator::CloseMainWindow, this, &AccountFlow::CloseMain);
    // The program ends once the alert has been answered: an alert nobody could read says
    // nothing.
    connect(auth, &UserAuthenticator::AlertThenQuit, this,
            [this, auth](const QString& text, int code) {
                MessageBox::Alert(text, nullptr, this, [auth, code] { auth->RequestQuit(code); });
            });
}

EULAWindow* AccountFlow::Agreement() const {
    return mAgreement;
}
LoginWindow* AccountFlow::Login() const {
    return mLogin;
}
ConnectWindow* AccountFlow::Connecting() const {
    return mConnect;
}
MainWindow* AccountFlow::Main() const {
    return mMain;
}

EULAWindow* AccountFlow::ShowAgreement() {
    if (!mAgreement)
        mAgreement = new EULAWindow(mContext);
    mAgreement->show();
    return mAgreement;
}

LoginWindow* AccountFlow::ShowLogin() {
    if (!mLogin)
        mLogin = new LoginWindow(mContext);
    mLogin->show();
    return mLogin;
}

ConnectWindow* AccountFlow::ShowConnect() {
    if (!mConnect)
        mConnect = new ConnectWindow(mContext);
    mConnect->show();
    mConnect->raise();
    return mConnect;
}

void AccountFlow::ShowMain(const QString& title) {
    if (!mMain)
        mMain = new MainWindow(mContext);
    mMain->SetHost(mHost);
    mMain->show();
    // The practice's name comes from the service.
    mMain->setWindowTitle(OutsideText::Shown(title));
    mMain->raise();
    mMain->activateWindow();
}

// The stored tokens were refused after an outage: playback first (it shows the main window
// again as it ends), then the main window. The sign-in window is open by now.
void AccountFlow::CloseMain() {
    if (!mMain)
        return;
    mMain->ClosePlayback();
    mMain->close();
}
