#include "account/ConnectWindow.h"

ConnectWindow::ConnectWindow() {
    setObjectName(QStringLiteral("ConnectWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Connecting to Brenlow..."));
    setFixedSize(328, 156);
}
