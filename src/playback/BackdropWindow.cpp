#include "playback/BackdropWindow.h"

BackdropWindow::BackdropWindow() {
    setObjectName(QStringLiteral("BackdropWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
}
