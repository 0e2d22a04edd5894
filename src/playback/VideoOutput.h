#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// How the movie players' frames reach the screen.
//
// Where OpenGL is done by a graphics card, QVideoWidget draws the frames with it (converting the
// colours on the card). Where OpenGL is a software rasterizer (Mesa's llvmpipe, softpipe,
// swrast) or missing, that path keeps more than a core busy emulating a graphics card; there the
// frames go to a QVideoSink and a plain widget paints them, with one integer colour conversion
// per frame and a scaled copy into the window's backing store.
//
// REELMONT_VIDEO_OUTPUT=gl or =raster forces either path (support, tests); anything else, or
// nothing, lets the machine decide.
//
// The program decides before its application object exists (PrepareProcess): on the X11 and
// Wayland platforms it asks a short-lived copy of itself for the OpenGL renderer, and where
// that is software it has Qt Quick (the web engine's view) draw in software and, on X11, turns
// Qt's OpenGL off for the whole process, so Mesa is not loaded there, which saves its memory
// as well. On Wayland Qt keeps its EGL integration, which draws the windows' title bars.
// Where that was not decided (another platform, a probe that failed, a test), each player is
// given the view for the renderer that this process has when it is created (Chosen).
namespace VideoOutput {
enum class Path { Gl, Raster };

// Call before the QApplication exists. Probes the renderer unless REELMONT_VIDEO_OUTPUT,
// QT_XCB_GL_INTEGRATION or QT_WAYLAND_CLIENT_BUFFER_INTEGRATION already decide; for the raster
// path sets QT_XCB_GL_INTEGRATION=none and QT_QUICK_BACKEND=software (each unless already
// set). Returns the path it chose.
Path PrepareProcess();

// The path for an OpenGL renderer name (empty when no OpenGL context could be made) and the
// value of the switch.
Path ForRenderer(const QString& glRenderer, const QString& forced);
// The path for this machine and the current switch; the renderer is probed once per process.
Path Chosen();
// The OpenGL renderer name found by the probe; empty when there is no OpenGL.
QString ProbedRenderer();
QString Name(Path path);

// A view for `player`'s frames on the chosen path, a child of `parent`; it keeps the picture's
// aspect ratio, centred on black. Its "videoPath" property holds Name() of its path.
QWidget* Attach(QMediaPlayer* player, QWidget* parent);
// The same on a given path.
QWidget* Attach(QMediaPlayer* player, QWidget* parent, Path path);

// A frame in RGB32, converted by the picture's colour matrix and range (BT.601, BT.709 or
// BT.2020; untagged pictures as BT.709 from 720 lines up and BT.601 below, as other players do).
// Planar and semi-planar 4:2:0 are converted here; other layouts by Qt.
QImage ToImage(const QVideoFrame& frame, QImage reuse = QImage());
} // namespace VideoOutput

// The view of the raster path: paints the newest frame of its video sink.
class FrameView : public QWidget {
    Q_OBJECT
public:
    explicit FrameView(QWidget* parent = nullptr);

    QVideoSink* videoSink() const { return mSink; }
    // The picture now shown (null before the first frame). The empty frame that a stopping
    // player sends leaves it in place: blanking there is what made black between clips.
    QImage CurrentImage() const { return mImage; }
    int FramesShown() const { return mFramesShown; }

    // Shows `frame`, or `converted` when that is its image already made.
    void Show(const QVideoFrame& frame, const QImage& converted = QImage());
    // Black.
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowFrame(const QVideoFrame& frame);
    QRect PictureRect() const;

    QVideoSink* mSink;
    QImage mImage;
    int mFramesShown = 0;
};
