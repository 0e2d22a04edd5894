#include "account/LoginWindow.h"

LoginWindow::LoginWindow() {
    setObjectName(QStringLiteral("LoginWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont"));
    setFixedSize(600, 300);
}
