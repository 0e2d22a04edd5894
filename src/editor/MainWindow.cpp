#include "editor/MainWindow.h"

#include "editor/SegmentsList.h"

MainWindow::MainWindow() : mSegmentsList(new SegmentsList(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont"));
    setMinimumSize(1200, 600);
    setCentralWidget(mSegmentsList);
}
