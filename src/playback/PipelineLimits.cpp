#include "playback/PipelineLimits.h"

#include <gst/gst.h>
#include <mutex>

namespace {

// The two queues of decoded pictures in Qt's pipeline: its video output's own, and the one at
// the head of its video sink's bin.
bool IsVideoQueue(GstElement* queue, const GValue& bin) {
    auto* parent = static_cast<GstObject*>(g_value_get_object(&bin));
    return g_str_equal(GST_OBJECT_NAME(queue), "videoQueue") ||
           (parent && g_str_equal(GST_OBJECT_NAME(parent), "videoSinkBin"));
}

// Runs on GStreamer's own threads, for every element added to any bin.
gboolean OnElementAdded(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2)
        return TRUE;
    auto* element = static_cast<GstElement*>(g_value_get_object(&values[1]));
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    if (!factory)
        return TRUE;
    const gchar* kind = GST_OBJECT_NAME(factory);
    if (g_str_has_prefix(kind, "avdec_") &&
        g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads")) {
        // Read when the decoder opens its stream, after it has been added.
        g_object_set(element, "max-threads", PipelineLimits::DecoderThreads, nullptr);
    } else if (g_str_equal(kind, "queue") && IsVideoQueue(element, values[0])) {
        g_object_set(element, "max-size-buffers", guint(PipelineLimits::VideoQueueFrames),
                     "max-size-bytes", guint(0), "max-size-time", guint64(0), nullptr);
    }
    return TRUE; // stays installed
}

} // namespace

namespace PipelineLimits {

void Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Qt's media backend initialises GStreamer too; a second call does nothing.
        if (!gst_init_check(nullptr, nullptr, nullptr))
            return;
        g_type_class_unref(g_type_class_ref(GST_TYPE_BIN)); // its signals exist from here
        const guint added = g_signal_lookup("element-added", GST_TYPE_BIN);
        if (added)
            g_signal_add_emission_hook(added, 0, OnElementAdded, nullptr, nullptr);
    });
}

} // namespace PipelineLimits
