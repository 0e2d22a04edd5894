#include "playback/VideoOutput.h"

#include "base/Clock.h"

#include <QGuiApplication>
#include <QMediaPlayer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString ProbeRenderer() {
    auto* app = QGuiApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return {};
    QOpenGLContext context;
    context.setShareContext(QOpenGLContext::globalShareContext());
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* name = context.functions()->glGetString(GL_RENDERER);
    const QString renderer =
        name ? QString::fromLatin1(reinterpret_cast<const char*>(name)) : QString();
    context.doneCurrent();
    return renderer;
}

// The renderer as a fresh process sees it, asked before this process has any Qt GUI state (so
// before it has threads: fork() is safe). Empty when OpenGL is missing; nullopt when the probe
// itself failed or took too long.
//
// The probe runs in a grandchild that nobody here waits for: a process that has loaded an
// OpenGL driver takes long to end (0.7 to 2.6 s measured on a busy two-core machine, SIGKILL or
// not), and its answer is in well before that. Its parent ends at once and is reaped here; the
// probe itself is reaped by init (or the session's subreaper).
std::optional<QString> ProbeRendererInChild() {
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t middle = fork();
    if (middle < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (middle == 0) {
        close(fds[0]);
        const pid_t probe = fork();
        if (probe == 0) {
            int argc = 1;
            char name[] = "reelmont-gl-probe";
            char* argv[] = {name, nullptr};
            QGuiApplication app(argc, argv);
            const QByteArray line = "renderer:" + ProbeRenderer().toUtf8() + "\n";
            const ssize_t written = write(fds[1], line.constData(), size_t(line.size()));
            _exit(written == line.size() ? 0 : 1);
        }
        // Which process to stop should the probe hang.
        const QByteArray line = "probe:" + QByteArray::number(probe) + "\n";
        const ssize_t written = write(fds[1], line.constData(), size_t(line.size()));
        _exit(probe > 0 && written == line.size() ? 0 : 1);
    }
    close(fds[1]);
    int status = 0;
    waitpid(middle, &status, 0);

    pid_t probe = -1;
    std::optional<QString> renderer;
    QByteArray received;
    // Chosen once at start-up, before any context exists: the system's monotonic clock.
    const qint64 start = Clock::System().MonotonicMs();
    bool ended = false;
    while (!renderer) {
        const qint64 left = 5000 - (Clock::System().MonotonicMs() - start);
        pollfd readable{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, int(left)) <= 0)
            break;
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = true; // both writers are gone
            break;
        }
        received.append(buffer, n);
        for (qsizetype end = received.indexOf('\n'); end >= 0; end = received.indexOf('\n')) {
            const QByteArray line = received.left(end);
            received.remove(0, end + 1);
            if (line.startsWith("probe:"))
                probe = pid_t(line.mid(6).toInt());
            else if (line.startsWith("renderer:"))
                renderer = QString::fromUtf8(line.mid(9).trimmed());
        }
    }
    close(fds[0]);
    if (!renderer && !ended && probe > 0)
        kill(probe, SIGKILL);
    return renderer;
}

// One colour matrix and range in 16.16 fixed point.
struct YuvMatrix {
    int yOffset, y, rv, gu, gv, bu;
};

YuvMatrix MakeMatrix(double kr, double kb, bool fullRange) {
    const double kg = 1.0 - kr - kb;
    const double yScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = fullRange ? 1.0 : 255.0 / 224.0;
    auto fixed = [](double v) { return int(std::lround(v * 65536.0)); };
    return {fullRange ? 0 : 16,
            fixed(yScale),
            fixed(2.0 * (1.0 - kr) * cScale),
            fixed(2.0 * kb * (1.0 - kb) / kg * cScale),
            fixed(2.0 * kr * (1.0 - kr) / kg * cScale),
            fixed(2.0 * (1.0 - kb) * cScale)};
}

const YuvMatrix& MatrixFor(const QVideoFrameFormat& format, int height) {
    static const std::array<YuvMatrix, 6> matrices = {
        MakeMatrix(0.299, 0.114, false),   MakeMatrix(0.299, 0.114, true),
        MakeMatrix(0.2126, 0.0722, false), MakeMatrix(0.2126, 0.0722, true),
        MakeMatrix(0.2627, 0.0593, false), MakeMatrix(0.2627, 0.0593, true)};
    int matrix = height >= 720 ? 1 : 0;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT601:
        matrix = 0;
        break;
    case QVideoFrameFormat::ColorSpace_BT709:
    case QVideoFrameFormat::ColorSpace_AdobeRgb:
        matrix = 1;
        break;
    case QVideoFrameFormat::ColorSpace_BT2020:
        matrix = 2;
        break;
    default:
        break;
    }
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    return matrices[std::size_t(matrix * 2 + (full ? 1 : 0))];
}

inline std::uint32_t Clamp(int v) {
    v >>= 16;
    return std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One output row from a luma row and chroma already spread to one sample per pixel; a plain
// loop over contiguous arrays, which the compiler turns into vector code.
void ConvertRow(const YuvMatrix& m, const std::uint8_t* __restrict y,
                const std::int16_t* __restrict u, const std::int16_t* __restrict v, int width,
                std::uint32_t* __restrict out) {
    for (int x = 0; x < width; ++x) {
        const int luma = (int(y[x]) - m.yOffset) * m.y + 32768;
        const int r = luma + m.rv * v[x];
        const int g = luma - m.gu * u[x] - m.gv * v[x];
        const int b = luma + m.bu * u[x];
        out[x] = 0xff000000u | Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b);
    }
}

} // namespace

namespace VideoOutput {

Path ForRenderer(const QString& glRenderer, const QString& forced) {
    const QString choice = forced.trimmed().toLower();
    if (choice == QLatin1String("gl"))
        return Path::Gl;
    if (choice == QLatin1String("raster"))
        return Path::Raster;
    if (glRenderer.trimmed().isEmpty())
        return Path::Raster;
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (glRenderer.contains(QLatin1String(software), Qt::CaseInsensitive))
            return Path::Raster;
    return Path::Gl;
}

QString ProbedRenderer() {
    // Probed once the application exists, then kept.
    static std::optional<QString> renderer;
    if (!renderer && QGuiApplication::instance())
        renderer = ProbeRenderer();
    return renderer.value_or(QString());
}

Path PrepareProcess() {
    const QString forced = qEnvironmentVariable("REELMONT_VIDEO_OUTPUT").trimmed().toLower();
    Path path = Path::Gl;
    if (forced == QLatin1String("gl") || forced == QLatin1String("raster")) {
        path = ForRenderer(QString(), forced);
    } else {
        // X11 and Wayland are probed, and not when their OpenGL is already set by hand. Where
        // QT_QPA_PLATFORM is unset Qt picks one of the two (Wayland in a Wayland session even
        // when an X display is there too); the probe's process picks the same.
        const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        const bool x11 = platform.isEmpty() || platform.startsWith(QLatin1String("xcb"));
        const bool wayland = platform.isEmpty() || platform.startsWith(QLatin1String("wayland"));
        const bool display =
            (x11 && !qEnvironmentVariableIsEmpty("DISPLAY")) ||
            (wayland && (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !platform.isEmpty()));
        if (!qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION") ||
            !qEnvironmentVariableIsEmpty("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION") || !display)
            return Path::Gl; // undecided here; each player is still checked when created
        const std::optional<QString> renderer = ProbeRendererInChild();
        if (!renderer)
            return Path::Gl; // undecided here; each player is still checked when created
        path = ForRenderer(*renderer, QString());
    }
    if (path == Path::Raster) {
        // Qt's OpenGL off on X11: GLX then never loads Mesa's driver, which costs some 60 MB of
        // memory even when nothing draws with it. Not on Wayland: there Qt 6.4 draws the
        // windows' title bars only while its EGL integration is loaded, and GNOME and weston
        // leave the frames to the program, so without it no window could be moved or closed
        // with the mouse. Nothing draws with EGL there either (the windows still reach the
        // compositor as shared-memory buffers and Qt Quick draws in software); its cost is
        // memory, 16 MB private and 45 MB of shared library pages, and 40 ms of CPU at start.
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }
    return path;
}

Path Chosen() {
    const QString forced = qEnvironmentVariable("REELMONT_VIDEO_OUTPUT");
    const QString choice = forced.trimmed().toLower();
    if (choice == QLatin1String("gl") || choice == QLatin1String("raster"))
        return ForRenderer(QString(), choice);
    return ForRenderer(ProbedRenderer(), QString());
}

QString Name(Path path) {
    return path == Path::Gl ? QStringLiteral("gl") : QStringLiteral("raster");
}

QWidget* Attach(QMediaPlayer* player, QWidget* parent) {
    return Attach(player, parent, Chosen());
}

QWidget* Attach(QMediaPlayer* player, QWidget* parent, Path path) {
    QWidget* view = nullptr;
    // Not QVideoWidget's own raster fallback (used by Qt where it has no OpenGL): that converts
    // every picture as BT.601, so HD video (BT.709) shows shifted colours, and its conversion
    // took longer than ours.
    if (path == Path::Gl) {
        auto* video = new QVideoWidget(parent);
        video->setAspectRatioMode(Qt::KeepAspectRatio);
        player->setVideoOutput(video);
        view = video;
    } else {
        auto* frames = new FrameView(parent);
        player->setVideoSink(frames->videoSink());
        view = frames;
    }
    view->setProperty("videoPath", Name(path));
    return view;
}

QImage ToImage(const QVideoFrame& frame, QImage reuse) {
    if (!frame.isValid())
        return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const bool planar =
        format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
    const bool semiPlanar =
        format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    if (!planar && !semiPlanar)
        return frame.toImage();

    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const int width = mapped.width();
    const int height = mapped.height();
    if (reuse.size() != QSize(width, height) || reuse.format() != QImage::Format_RGB32)
        reuse = QImage(width, height, QImage::Format_RGB32);
    const YuvMatrix& matrix = MatrixFor(mapped.surfaceFormat(), height);

    // Chroma of the current pair of rows, one signed sample per pixel.
    std::vector<std::int16_t> u(std::size_t(width) + 1), v(std::size_t(width) + 1);
    const std::uint8_t* luma = mapped.bits(0);
    const int lumaStride = mapped.bytesPerLine(0);
    for (int row = 0; row < height; ++row) {
        if (row % 2 == 0) {
            const std::uint8_t* cu = nullptr;
            const std::uint8_t* cv = nullptr;
            int step = 1;
            if (planar) {
                const int plane = format == QVideoFrameFormat::Format_YUV420P ? 1 : 2;
                cu = mapped.bits(plane) + (row / 2) * mapped.bytesPerLine(plane);
                cv = mapped.bits(3 - plane) + (row / 2) * mapped.bytesPerLine(3 - plane);
            } else {
                const std::uint8_t* uv = mapped.bits(1) + (row / 2) * mapped.bytesPerLine(1);
                const bool uFirst = format == QVideoFrameFormat::Format_NV12;
                cu = uFirst ? uv : uv + 1;
                cv = uFirst ? uv + 1 : uv;
                step = 2;
            }
            for (int x = 0; x < (width + 1) / 2; ++x) {
                u[std::size_t(2 * x)] = u[std::size_t(2 * x + 1)] =
                    std::int16_t(cu[x * step] - 128);
                v[std::size_t(2 * x)] = v[std::size_t(2 * x + 1)] =
                    std::int16_t(cv[x * step] - 128);
            }
        }
        ConvertRow(matrix, luma + row * lumaStride, u.data(), v.data(), width,
                   reinterpret_cast<std::uint32_t*>(reuse.scanLine(row)));
    }
    mapped.unmap();
    return reuse;
}

} // namespace VideoOutput

FrameView::FrameView(QWidget* parent) : QWidget(parent), mSink(new QVideoSink(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(mSink, &QVideoSink::videoFrameChanged, this, &FrameView::ShowFrame);
}

void FrameView::ShowFrame(const QVideoFrame& frame) {
    Show(frame);
}

void FrameView::Show(const QVideoFrame& frame, const QImage& converted) {
    if (!frame.isValid())
        return;
    const QRect before = PictureRect();
    if (!converted.isNull()) {
        mImage = converted;
    } else {
        // Reuses the buffer of the previous frame when nothing else holds it.
        QImage next = std::move(mImage);
        mImage = VideoOutput::ToImage(frame, std::move(next));
    }
    ++mFramesShown;
    const QRect after = PictureRect();
    if (before == after && !after.isEmpty())
        update(after);
    else
        update();
}

void FrameView::Clear() {
    mImage = QImage();
    update();
}

QRect FrameView::PictureRect() const {
    if (mImage.isNull())
        return {};
    const QSize size = mImage.size().scaled(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void FrameView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect picture = PictureRect();
    for (const QRect& bar : (event->region() - QRegion(picture)))
        painter.fillRect(bar, Qt::black);
    if (picture.isEmpty() || !event->region().intersects(picture))
        return;
    if (picture.size() == mImage.size()) {
        painter.drawImage(picture.topLeft(), mImage);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, mImage);
    }
}
