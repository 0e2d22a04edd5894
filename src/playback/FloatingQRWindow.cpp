#include "playback/FloatingQRWindow.h"

#include "playback/QRCodeImage.h"
#include "playback/QRPlacement.h"

#include <QPainter>

FloatingQRWindow::FloatingQRWindow(const QRect& playbackWindow, const QRSettings& settings,
                                   QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("FloatingQRWindow"));
    setWindowTitle(QStringLiteral("QR Code"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Keys stay with the playback window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumSize(QRPlacement::MinimumSide, QRPlacement::MinimumSide);
    resize(400, 400);
    Event_Open(playbackWindow, settings);
}

void FloatingQRWindow::Event_Open(const QRect& playbackWindow, const QRSettings& settings) {
    mBack = QColor::fromRgb(QRgb(settings.backColor));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, mBack);
    setPalette(p);
    const QRect place =
        QRPlacement::Place(playbackWindow, settings.left, settings.top, settings.width);
    setGeometry(place);
    mQRCode = QRCodeImage(settings.content, settings.foreColor, settings.backColor);
}

QRect FloatingQRWindow::codeRect() const {
    const int w = width();
    const int margin = int(0.075 * w);
    return QRect(margin, margin, int(w - 0.15 * w), int(w - 0.15 * w));
}

void FloatingQRWindow::paintEvent(QPaintEvent*) {
    if (mQRCode.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(codeRect(), mQRCode);
}
