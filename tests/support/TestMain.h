#pragma once

#include <QApplication>
#include <QtTest>

// A test main that works for widget, media and web-view tests alike: the web view needs shared
// OpenGL contexts set before the application object exists.
#define REELMONT_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char* argv[]) {                                                             \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// Under AddressSanitizer decoding and drawing a frame take several times a frame's time, so a
// check of what the screen shows at a movie's own pace cannot hold there: such a check names its
// reason and is skipped in the sanitizer build only.
#if defined(__SANITIZE_ADDRESS__)
#define REELMONT_SKIP_UNDER_SANITIZERS(reason) QSKIP("not under the sanitizers: " reason)
#else
#define REELMONT_SKIP_UNDER_SANITIZERS(reason)                                                     \
    do {                                                                                           \
    } while (false)
#endif
