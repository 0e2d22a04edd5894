/*
 * Checks that the limits installed by PipelineLimits reach the elements of Qt's playback pipeline.
 * An emission hook on every bin's "element-added" records each element added anywhere in the
 * process. A clip is then opened paused until its first frame shows. After that, the recorded
 * video queues must hold only the fixed frame count with no byte or time cap, and the H.264
 * decoder must use the fixed thread count.
 */
#include "playback/PipelineLimits.h"
#include "support/Clips.h"

#include <QMediaPlayer>
#include <QMutex>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>
#include <gst/gst.h>

namespace {
// Every element the pipelines of this process add, kept to be read once the movie is paused.
QMutex gSeenLock;
// Each entry holds its own reference, so it outlives pipeline teardown; all are released at the
// test's end.
QList<GstElement*> gSeen;

// values[1] is the added element. Returning TRUE keeps the hook for later emissions. The lock is
// there because bins may add elements from streaming threads.
gboolean Collect(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count >= 2) {
        QMutexLocker lock(&gSeenLock);
        gSeen << GST_ELEMENT(gst_object_ref(g_value_get_object(&values[1])));
    }
    return TRUE;
}

// Null gives an empty name, so an element without a factory or parent matches no name below.
QString NameOf(gpointer object) {
    return object ? QString::fromUtf8(GST_OBJECT_NAME(object)) : QString();
}
} // namespace

// The limits reach the elements of Qt's own pipeline: they are found by names Qt gives them, so
// a Qt whose pipeline is made differently fails here rather than quietly holding more.
class PipelineLimitsTest : public QObject {
    Q_OBJECT
private slots:
    void limitsReachTheMoviePipeline() {
        PipelineLimits::Install();
        g_signal_add_emission_hook(g_signal_lookup("element-added", GST_TYPE_BIN), 0, Collect,
                                   nullptr, nullptr);
        const QString clip = Clips::Make(2, 1280, 720);
        QVERIFY(!clip.isEmpty());
        QMediaPlayer player;
        QVideoSink sink;
        player.setVideoSink(&sink);
        bool shown = false;
        connect(&sink, &QVideoSink::videoFrameChanged, this,
                [&shown](const QVideoFrame& frame) { shown = shown || frame.isValid(); });
        player.setSource(QUrl::fromLocalFile(clip));
        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(shown, 20000);

        int queues = 0, decoders = 0;
        QMutexLocker lock(&gSeenLock);
        for (GstElement* element : std::as_const(gSeen)) {
            const QString kind = NameOf(gst_element_get_factory(element));
            GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
            const QString bin = NameOf(parent);
            if (parent)
                gst_object_unref(parent);
            if (kind == u"queue" && (NameOf(element) == u"videoQueue" || bin == u"videoSinkBin")) {
                // bytes and time start nonzero so that a read that sets nothing cannot pass the
                // zero checks.
                guint buffers = 0, bytes = 1;
                guint64 time = 1;
                g_object_get(element, "max-size-buffers", &buffers, "max-size-bytes", &bytes,
                             "max-size-time", &time, nullptr);
                QCOMPARE(int(buffers), PipelineLimits::VideoQueueFrames);
                QCOMPARE(bytes, 0u);
                QCOMPARE(time, guint64(0));
                ++queues;
            } else if (kind == u"avdec_h264") {
                int threads = -1;
                g_object_get(element, "max-threads", &threads, nullptr);
                QCOMPARE(threads, PipelineLimits::DecoderThreads);
                ++decoders;
            }
        }
        // Exactly two matching queues and one decoder; a pipeline with more or fewer of them
        // fails.
        QCOMPARE(queues, 2);
        QCOMPARE(decoders, 1);
        for (GstElement* element : std::as_const(gSeen))
            gst_object_unref(element);
        gSeen.clear();
    }
};

QTEST_MAIN(PipelineLimitsTest)
#include "tst_PipelineLimits.moc"
