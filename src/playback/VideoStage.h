#pragma once

#include "playback/VideoOutput.h"

#include <QImage>
#include <QWidget>

class QVideoFrame;

// The one picture of the playback window. Every movie segment's frames are shown here, so a
// change of segment is a change of frames in the same view, never a change of views: the last
// picture stays until the next segment's first frame replaces it, and a stopping player's empty
// frame never reaches it.
class VideoStage : public QWidget {
    Q_OBJECT
public:
    VideoStage(QWidget* parent, VideoOutput::Path path);

    VideoOutput::Path Path() const { return mPath; }
    // The view that draws: a QVideoWidget (gl) or a FrameView (raster), filling the stage.
    QWidget* View() const { return mView; }
    // True where a frame is converted to an image before it is painted (raster): a frame
    // prepared ahead is best converted off the user-interface thread.
    bool WantsImages() const { return mPath == VideoOutput::Path::Raster; }

    // Shows a valid frame; `converted` is its image when already made (raster path); `now`
    // paints it before returning where the view can (a segment's first frame). An invalid frame
    // is ignored.
    void Present(const QVideoFrame& frame, const QImage& converted = QImage(), bool now = false);
    // Black, for a segment that is not a movie.
    void Clear();
    // Valid frames presented so far.
    int FramesPresented() const { return mPresented; }

signals:
    void FramePresented();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoOutput::Path mPath;
    QWidget* mView;
    int mPresented = 0;
};
