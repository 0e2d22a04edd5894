#include "account/EULAWindow.h"

EULAWindow::EULAWindow() {
    setObjectName(QStringLiteral("EULAWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont End User License Agreement"));
    setFixedSize(600, 400);
}
