#pragma once

#include <QImage>
#include <QPointer>
#include <QRasterWindow>
#include <QRect>
#include <QString>
#include <QWidget>

// What a QR code window shows, taken from the server video player that opens it.
struct QRSettings {
    int type = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    quint32 foreColor = 0x000000;
    quint32 backColor = 0xFFFFFF;
    QString content;
};

// A marketing video's QR code over the picture of the playback window. It is part of that
// window, a square child at the segment's fractions of the 16:9 picture (QRPlacement), so there
// is nothing for a window manager or compositor to place, stack or give the keyboard to. It
// follows the playback window's size.
//
// The square is drawn in a native child surface of the playback window (an X11 sub-window, a
// Wayland sub-surface): the OpenGL video path shows its frames in such a surface of its own,
// which covers everything the window paints itself, and only a surface made after it is above
// it. On the raster path it is just as much above the frame view.
class FloatingQRWindow : public QWidget {
    Q_OBJECT
public:
    // `playbackWindow`: the widget the code is placed over and belongs to (its child).
    FloatingQRWindow(QWidget* playbackWindow, const QRSettings& settings);
    ~FloatingQRWindow() override;

    // The code as made; null when the generator made none (the square then shows its
    // background colour only).
    const QImage& QRCode() const { return mQRCode; }
    QColor BackgroundColor() const { return mBack; }
    // The square the code is drawn into, in the square's coordinates (7.5 % quiet zone each
    // side).
    QRect CodeRect() const;
    // What the square shows, at its size.
    QImage Picture() const;
    // Draws the square at its size.
    void Paint(QPainter& painter) const;
    // The native surface the square is drawn in.
    QWindow* Surface() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnOpen();
    void Place();

    QRSettings mSettings;
    QImage mQRCode;
    QColor mBack = Qt::white;
    QPointer<QRasterWindow> mSurface;
    QWidget* mContainer = nullptr;
};
