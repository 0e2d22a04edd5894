#include "playback/VideoOutput.h"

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

// Integer tables of one colour matrix and range: value << 16 per input byte.
struct YuvTables {
    std::array<int, 256> y, rv, gu, gv, bu;
};

YuvTables MakeTables(double kr, double kb, bool fullRange) {
    const double kg = 1.0 - kr - kb;
    const double yScale = fullRange ? 1.0 : 255.0 / 219.0;
    const double cScale = fullRange ? 1.0 : 255.0 / 224.0;
    const double yOffset = fullRange ? 0.0 : 16.0;
    YuvTables t{};
    for (int i = 0; i < 256; ++i) {
        const double c = (i - 128) * cScale;
        t.y[i] = int(std::lround((i - yOffset) * yScale * 65536.0)) + 32768; // rounds on >> 16
        t.rv[i] = int(std::lround(2.0 * (1.0 - kr) * c * 65536.0));
        t.bu[i] = int(std::lround(2.0 * (1.0 - kb) * c * 65536.0));
        t.gu[i] = int(std::lround(2.0 * kb * (1.0 - kb) / kg * c * 65536.0));
        t.gv[i] = int(std::lround(2.0 * kr * (1.0 - kr) / kg * c * 65536.0));
    }
    return t;
}

const YuvTables& TablesFor(const QVideoFrameFormat& format, int height) {
    static const std::array<YuvTables, 6> tables = {
        MakeTables(0.299, 0.114, false),   MakeTables(0.299, 0.114, true),
        MakeTables(0.2126, 0.0722, false), MakeTables(0.2126, 0.0722, true),
        MakeTables(0.2627, 0.0593, false), MakeTables(0.2627, 0.0593, true)};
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
    return tables[std::size_t(matrix * 2 + (full ? 1 : 0))];
}

inline std::uint32_t Clamp(int v) {
    v >>= 16;
    return std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline std::uint32_t Pixel(const YuvTables& t, int y, int r, int g, int b) {
    const int luma = t.y[std::size_t(y)];
    return 0xff000000u | Clamp(luma + r) << 16 | Clamp(luma - g) << 8 | Clamp(luma + b);
}

// One output row from a luma row and the chroma samples of its 4:2:0 pair of rows; chroma is
// read at u[i * step] and v[i * step].
void ConvertRow(const YuvTables& t, const std::uint8_t* y, const std::uint8_t* u,
                const std::uint8_t* v, int step, int width, std::uint32_t* out) {
    int x = 0;
    for (; x + 1 < width; x += 2) {
        const int cu = u[(x / 2) * step];
        const int cv = v[(x / 2) * step];
        const int r = t.rv[std::size_t(cv)];
        const int g = t.gu[std::size_t(cu)] + t.gv[std::size_t(cv)];
        const int b = t.bu[std::size_t(cu)];
        out[x] = Pixel(t, y[x], r, g, b);
        out[x + 1] = Pixel(t, y[x + 1], r, g, b);
    }
    if (x < width) {
        const int cu = u[(x / 2) * step];
        const int cv = v[(x / 2) * step];
        out[x] = Pixel(t, y[x], t.rv[std::size_t(cv)],
                       t.gu[std::size_t(cu)] + t.gv[std::size_t(cv)], t.bu[std::size_t(cu)]);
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
    static const QString renderer = ProbeRenderer();
    return renderer;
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
    const YuvTables& tables = TablesFor(mapped.surfaceFormat(), height);

    const std::uint8_t* luma = mapped.bits(0);
    const int lumaStride = mapped.bytesPerLine(0);
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* u = nullptr;
        const std::uint8_t* v = nullptr;
        int step = 1;
        if (planar) {
            const int plane = format == QVideoFrameFormat::Format_YUV420P ? 1 : 2;
            u = mapped.bits(plane) + (row / 2) * mapped.bytesPerLine(plane);
            v = mapped.bits(3 - plane) + (row / 2) * mapped.bytesPerLine(3 - plane);
        } else {
            const std::uint8_t* uv = mapped.bits(1) + (row / 2) * mapped.bytesPerLine(1);
            const bool uFirst = format == QVideoFrameFormat::Format_NV12;
            u = uFirst ? uv : uv + 1;
            v = uFirst ? uv + 1 : uv;
            step = 2;
        }
        ConvertRow(tables, luma + row * lumaStride, u, v, step, width,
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
    const QRect before = PictureRect();
    if (frame.isValid()) {
        // Reuses the buffer of the previous frame when nothing else holds it.
        QImage next = std::move(mImage);
        mImage = VideoOutput::ToImage(frame, std::move(next));
        ++mFramesShown;
    } else {
        mImage = QImage();
    }
    const QRect after = PictureRect();
    if (before == after && !after.isEmpty())
        update(after);
    else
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
