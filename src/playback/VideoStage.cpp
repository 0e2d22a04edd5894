/*
 * Builds the playback window's single video view on the path given at construction and routes
 * every presented frame to it. A FrameView gets the frame, plus any image already converted,
 * directly; a QVideoWidget gets it through its own video sink.
 */
#include "playback/VideoStage.h"

#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

VideoStage::VideoStage(QWidget* parent, VideoOutput::Path path) : QWidget(parent), mPath(path) {
    setObjectName(QStringLiteral("VideoStage"));
    // A black window fill shows wherever the view does not cover the stage.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    if (path == VideoOutput::Path::Gl) {
        auto* video = new QVideoWidget(this);
        video->setAspectRatioMode(Qt::KeepAspectRatio);
        mView = video;
    } else {
        mView = new FrameView(this);
    }
    mView->setObjectName(QStringLiteral("MoviePlayer1"));
    mView->setProperty("videoPath", VideoOutput::Name(path));
    // The stage may not have its final size yet; resizeEvent keeps the view filling it.
    mView->setGeometry(rect());
}

void VideoStage::Present(const QVideoFrame& frame, const QImage& converted, bool now) {
    if (!frame.isValid())
        return;
    // Anything that is not a FrameView is the QVideoWidget made for the gl path, so the
    // static_cast holds.
    if (auto* view = qobject_cast<FrameView*>(mView)) {
        view->Show(frame, converted);
        if (now)
            view->repaint();
    } else
        static_cast<QVideoWidget*>(mView)->videoSink()->setVideoFrame(frame);
    ++mPresented;
    emit FramePresented();
}

void VideoStage::Clear() {
    if (auto* view = qobject_cast<FrameView*>(mView))
        view->Clear();
    else
        static_cast<QVideoWidget*>(mView)->videoSink()->setVideoFrame(QVideoFrame());
}

void VideoStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    mView->setGeometry(rect());
}
