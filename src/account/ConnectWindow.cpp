#include "account/ConnectWindow.h"

#include "account/UserAuthenticator.h"
#include "widgets/AppMenu.h"
#include "widgets/CentreWindow.h"
#include "widgets/ProgressWheel.h"

#include <QCloseEvent>
#include <QPushButton>

ConnectWindow::ConnectWindow(const WindowContext& context)
    : mContext(context), mProgressWheel(new ProgressWheel(this)),
      mCancelButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("ConnectWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connecting to Brenlow..."));
    setWindowModality(Qt::ApplicationModal);

    mProgressWheel->setObjectName(QStringLiteral("ProgressWheel1"));
    mProgressWheel->setGeometry(156, 39, 16, 16);
    mCancelButton->setObjectName(QStringLiteral("PushButton1"));
    mCancelButton->setText(QStringLiteral("Cancel"));
    mCancelButton->setGeometry(124, 76, 80, 20);
    mCancelButton->setAutoDefault(false);
    // The only window while stored tokens are checked: About and Help are reachable here too.
    mContext.menu.AddMenuBarAbove(this, QSize(328, 156));

    UserAuthenticator* auth = &mContext.authenticator;
    connect(mCancelButton, &QPushButton::clicked, auth, [auth] { auth->RequestQuit(0); });
}

void ConnectWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (mOpened)
        return;
    mOpened = true;
    CentreWindow(this);
    // Decided once the window is up: the decision may close it again.
    QMetaObject::invokeMethod(
        this, [this] { mContext.authenticator.ConnectWindowOpened(); }, Qt::QueuedConnection);
}

void ConnectWindow::reject() {
    mCancelButton->click();
}

void ConnectWindow::closeEvent(QCloseEvent* event) {
    // The window manager's close button; the program's own close() is not spontaneous.
    if (event->spontaneous()) {
        event->ignore();
        mCancelButton->click();
        return;
    }
    // Not QDialog's handler: that would reject, which is Cancel here.
    event->accept();
}
