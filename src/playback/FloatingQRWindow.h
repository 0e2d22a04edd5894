#pragma once

#include <QImage>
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

// The borderless square that floats a marketing video's QR code over the playback window. It is
// placed once, when made, over the 16:9 picture inside `playbackWindow` (screen coordinates);
// the creator shows it and puts it on the floating level.
class FloatingQRWindow : public QWidget {
    Q_OBJECT
public:
    // `owner`: the playback window, which this window stays above and belongs to.
    FloatingQRWindow(const QRect& playbackWindow, const QRSettings& settings,
                     QWidget* owner = nullptr);

    // The code as made; null when the generator made none (the window then shows its
    // background colour only).
    const QImage& QRCode() const { return mQRCode; }
    QColor backgroundColor() const { return mBack; }
    // The square the code is drawn into, in window coordinates (7.5 % quiet zone each side).
    QRect codeRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Event_Open(const QRect& playbackWindow, const QRSettings& settings);

    QImage mQRCode;
    QColor mBack = Qt::white;
};
