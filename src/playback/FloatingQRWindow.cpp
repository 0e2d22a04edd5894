/*
 * Shows a QR code as a square child of the playback window, placed from the settings and placed
 * again whenever that window is resized or the square is shown. The drawing happens on a native
 * raster surface embedded through a window container; the surface calls back Paint, which Picture
 * also uses to paint an off-screen image. The widget, the container and the surface each refuse
 * input and focus. The code image and background colour are made once, in OnOpen, from the
 * settings' content and colours.
 */
#include "playback/FloatingQRWindow.h"

#include "playback/QRCodeImage.h"
#include "playback/QRPlacement.h"

#include <QEvent>
#include <QPainter>

namespace {
// The native surface of the square: it draws what its square draws, takes no input and never
// the keyboard.
class QRSurface : public QRasterWindow {
public:
    // Input passes through to whatever lies beneath the surface, and it never takes the keyboard.
    explicit QRSurface(const FloatingQRWindow* square) : mSquare(square) {
        setFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                 Qt::WindowDoesNotAcceptFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The QPointer turns a paint that arrives after the square is gone into nothing.
        if (!mSquare)
            return;
        QPainter painter(this);
        mSquare->Paint(painter);
    }

private:
    QPointer<const FloatingQRWindow> mSquare;
};
} // namespace

FloatingQRWindow::FloatingQRWindow(QWidget* playbackWindow, const QRSettings& settings)
    : QWidget(playbackWindow), mSettings(settings) {
    setObjectName(QStringLiteral("FloatingQRWindow"));
    setWindowTitle(QStringLiteral("QR Code"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* surface = new QRSurface(this);
    mSurface = surface;
    // The container is fitted to the whole widget in resizeEvent, so the surface covers the
    // square.
    mContainer = QWidget::createWindowContainer(surface, this, Qt::WindowTransparentForInput);
    mContainer->setObjectName(QStringLiteral("QRSurface"));
    mContainer->setFocusPolicy(Qt::NoFocus);
    mContainer->setAttribute(Qt::WA_TransparentForMouseEvents);
    OnOpen();
    // The square learns of the playback window's resizes through this filter and places itself
    // again.
    if (playbackWindow)
        playbackWindow->installEventFilter(this);
}

FloatingQRWindow::~FloatingQRWindow() = default;

void FloatingQRWindow::OnOpen() {
    mBack = QColor::fromRgb(QRgb(mSettings.backColor));
    // The widget's own background shows wherever the surface is not (never, normally): the same
    // colour, so nothing else shows there either.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, mBack);
    setPalette(p);
    // The image is built once here; Paint only draws it at the current size.
    mQRCode = QRCodeImage(mSettings.content, mSettings.foreColor, mSettings.backColor);
    Place();
}

void FloatingQRWindow::Place() {
    if (const QWidget* window = parentWidget())
        setGeometry(
            QRPlacement::Place(window->rect(), mSettings.left, mSettings.top, mSettings.width));
}

QWindow* FloatingQRWindow::Surface() const {
    return mSurface;
}

bool FloatingQRWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        Place();
    return QWidget::eventFilter(watched, event);
}

void FloatingQRWindow::showEvent(QShowEvent* event) {
    // A hidden window hears of its new size only once it shows.
    Place();
    QWidget::showEvent(event);
}

void FloatingQRWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The surface must follow the widget's size, then is repainted at that size.
    mContainer->setGeometry(rect());
    if (mSurface)
        mSurface->update();
}

QRect FloatingQRWindow::CodeRect() const {
    const int w = width();
    // The code takes 85% of the width with a 7.5% margin on each side, its height also taken from
    // the width: width 200 gives a margin of 15 and a 170 by 170 code at (15, 15).
    const int margin = int(0.075 * w);
    return QRect(margin, margin, int(w - 0.15 * w), int(w - 0.15 * w));
}

void FloatingQRWindow::Paint(QPainter& painter) const {
    painter.fillRect(rect(), mBack);
    // A null image leaves only the background colour.
    if (!mQRCode.isNull())
        painter.drawImage(CodeRect(), mQRCode);
}

QImage FloatingQRWindow::Picture() const {
    // Picture paints the same content the surface shows, at the widget's size.
    QImage picture(size(), QImage::Format_RGB32);
    QPainter painter(&picture);
    Paint(painter);
    return picture;
}
