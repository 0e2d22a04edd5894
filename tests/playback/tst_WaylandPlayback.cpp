#include "ZbarDecode.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "base/Prefs.h"
#include "choosers/ChooseEducationWindow.h"
#include "editor/MainWindow.h"
#include "playback/BackdropWindow.h"
#include "playback/PlaybackTiming.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/VideoOutput.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/DemoService.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEngineView>
#include <QWindow>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <optional>

// The playback window under a real Wayland compositor (weston with its desktop shell, started
// by run-test.sh): this process is a Wayland client that starts as the program does. What the
// output shows is read off the X screen weston draws into, and keys come through that X
// server's input, as a seat of the compositor: nothing is asked of the program's own objects.
// First the windows a person meets, each with its frame, and clicks through the compositor's
// pointer. Then one playlist plays through every check in turn, moved on by the right arrow: a
// movie file, a service video with its QR code, a YouTube row, the movie again, then Escape.
// Last, a loop of every kind of local and service video plays for about a minute.
// Where the compositor last put the pointer in a window, as the window is told.
class PointerWatch : public QObject {
public:
    explicit PointerWatch(QWindow* window) { window->installEventFilter(this); }
    std::optional<QPoint> seen;
    QStringList events;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseMove)
            seen = static_cast<QMouseEvent*>(event)->scenePosition().toPoint();
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Enter ||
            event->type() == QEvent::Leave) {
            QString where;
            if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
                where = QString(" at %1,%2")
                            .arg(mouse->scenePosition().x())
                            .arg(mouse->scenePosition().y());
            events << QString::number(int(event->type())) + where;
        }
        return false;
    }
};

// A click that must do what `done` says. Skipped where weston gave the window no pointer event
// at all, which its X11 back end does in some runs (the keys still arrive): not the program's.
#define CLICK(widget, origin, done)                                                                \
    do {                                                                                           \
        const Click result = click(widget, origin, done);                                          \
        if (result == Click::NoPointer)                                                            \
            QSKIP("weston passed the window no pointer event in this run");                        \
        QVERIFY(result == Click::Done);                                                            \
    } while (false)

class WaylandPlaybackTest : public QObject {
    Q_OBJECT
    DemoService mService;
    // The sign-in the playback windows opened here share.
    TestWindows mWindows{mService.context()};
    UserAuthenticator& mSignIn = mWindows.authenticator();
    PlaylistModel mPlaylist;
    QList<int> mSteps;
    QPointer<BackdropWindow> mWindow;
    QRect mOutput;
    QRgb mPanel = 0;
    // The first row of the output below the shell's panel, whose clock changes by itself.
    int mPanelBottom = 0;
    // The licence window as it shows on the output, frame included.
    QSize mLicenceOnScreen;
    PlaylistModel mMixed;

    // The two videos: one solid colour each, far from the shell's greys and from each other.
    static constexpr QRgb ServiceColour = qRgb(0xC0, 0x20, 0x20);
    static constexpr QRgb MovieColour = qRgb(0x20, 0xA0, 0x40);
    static inline const QString Link = QStringLiteral("https://harbourview-dental.example/smile");
    static inline const QString YouTubeID = QStringLiteral("Kp4Wd8sNe2Q");
    // The mixed loop's education video and marketing video without a code.
    static constexpr QRgb EducationColour = qRgb(0x20, 0x40, 0xC0);
    static constexpr QRgb PlainMarketingColour = qRgb(0xC0, 0xB0, 0x20);

    static bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0)
            return false;
        if (out)
            *out = p.readAllStandardOutput();
        return true;
    }
    // What the compositor's output shows, as a person would see it: the X screen weston draws
    // into, which Xvfb keeps in a file in XWD format (run-test.sh).
    static QImage screenGrab() {
        QFile file(qEnvironmentVariable("REELMONT_TEST_SCREEN_FILE"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray dump = file.readAll();
        if (dump.size() < 100)
            return {};
        // The header is big-endian 32-bit fields, then the colour map, then the rows.
        const auto field = [&dump](int i) {
            return qFromBigEndian<quint32>(dump.constData() + 4 * i);
        };
        const qint64 headerSize = field(0), width = field(4), height = field(5),
                     byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12),
                     redMask = field(14), colours = field(19);
        const qint64 pixels = headerSize + colours * 12;
        if (bitsPerPixel != 32 || redMask != 0xFF0000 || width <= 0 || height <= 0 ||
            dump.size() < pixels + bytesPerLine * height)
            return {};
        QImage image(int(width), int(height), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row =
                reinterpret_cast<const uchar*>(dump.constData()) + pixels + y * bytesPerLine;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const quint32 value = byteOrder == 0 ? qFromLittleEndian<quint32>(row + 4 * x)
                                                     : qFromBigEndian<quint32>(row + 4 * x);
                out[x] = 0xFF000000u | (value & 0xFFFFFFu);
            }
        }
        return image;
    }
    static bool near(QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12 &&
               qAbs(qBlue(a) - qBlue(b)) <= 12;
    }
    // Where `shot` does not show `colour`: a grid over the whole output, its edges and corners
    // and the top rows where the shell's panel sits, leaving out `except`. Empty when it fills
    // the output.
    static QString notFilledBy(const QImage& shot, QRgb colour, const QRect& except = {}) {
        if (shot.isNull())
            return QStringLiteral("no picture");
        QList<QPoint> points;
        const int w = shot.width(), h = shot.height();
        for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 9; ++j)
                points << QPoint(qMin(w - 1, i * w / 16), qMin(h - 1, j * h / 9));
        for (int x = 0; x < w; x += 40)
            for (int y : {0, 8, 16, 24, 32})
                points << QPoint(x, y);
        QStringList wrong;
        for (const QPoint& p : points) {
            if (except.contains(p))
                continue;
            const QRgb seen = shot.pixel(p);
            if (!near(seen, colour))
                wrong << QString("(%1,%2) is (%3,%4,%5)")
                             .arg(p.x())
                             .arg(p.y())
                             .arg(qRed(seen))
                             .arg(qGreen(seen))
                             .arg(qBlue(seen));
        }
        return wrong.mid(0, 6).join(", ") +
               (wrong.size() > 6 ? QString(" and %1 more").arg(wrong.size() - 6) : QString());
    }
    // The part of the output below the panel that differs between two pictures: a window that
    // came or went, with its frame.
    QRect changed(const QImage& before, const QImage& after, const QRect& except = {}) const {
        if (before.isNull() || after.isNull() || before.size() != after.size())
            return {};
        int left = after.width(), right = -1, top = after.height(), bottom = -1;
        for (int y = mPanelBottom; y < after.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
            for (int x = 0; x < after.width(); ++x) {
                if (near(a[x], b[x]) || except.contains(x, y))
                    continue;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = y;
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    // Where `window` shows on the output once it is drawn whole: the area that changed from
    // `before` (the output without it), which must be its frame's size. Null when it never is.
    QRect shownFrame(QWidget* window, const QImage& before) const {
        if (!QTest::qWaitForWindowExposed(window, 15000))
            return {};
        const QSize frame = window->size().grownBy(window->windowHandle()->frameMargins());
        QRect area;
        if (!QTest::qWaitFor([&] { return (area = changed(before, screenGrab())).size() == frame; },
                             15000)) {
            qWarning("%s shows as %dx%d, its frame is %dx%d", qPrintable(window->objectName()),
                     area.width(), area.height(), frame.width(), frame.height());
            return {};
        }
        return area;
    }
    // Where the content of `window` starts on the output, found with the pointer: moved to
    // `inside`, a point of the output where the window shows, and read back from the window.
    static std::optional<QPoint> contentOrigin(QWidget* window, const QPoint& inside) {
        PointerWatch watch(window->windowHandle());
        for (int attempt = 0; attempt < 3 && !watch.seen; ++attempt) {
            if (!moveTo(inside))
                return {};
            if (!QTest::qWaitFor([&] { return watch.seen.has_value(); }, 3000))
                qWarning("the pointer's move did not reach %s", qPrintable(window->objectName()));
        }
        if (!watch.seen)
            return {};
        return inside - *watch.seen;
    }
    // The pointer on the panel, away from the point of it that the tests read: weston draws it
    // on the output.
    bool parkPointer() const {
        return run("xdotool", {"mousemove", QString::number(mOutput.width() / 4), "4"});
    }
    // The X server's pointer moved to `at`, the last step a small one: weston gives the surface
    // under it the pointer on motion.
    static bool moveTo(const QPoint& at) {
        return run("xdotool", {"mousemove", QString::number(at.x() - 2), QString::number(at.y()),
                               "sleep", "0.1", "mousemove", QString::number(at.x()),
                               QString::number(at.y()), "sleep", "0.1"});
    }
    enum class Click { Done, NotDone, NoPointer };
    // A left click in the middle of `widget` with the X server's pointer, which weston's seat
    // passes to the surface under it; `origin` is where its window's content starts on the
    // output. Pressed again, as a person would, until `done` (up to three times). NoPointer when
    // its window never heard of the pointer.
    static Click click(QWidget* widget, const QPoint& origin, const std::function<bool()>& done) {
        const QPoint at = origin + widget->mapTo(widget->window(), widget->rect().center());
        PointerWatch watch(widget->window()->windowHandle());
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!moveTo(at) || !run("xdotool", {"click", "1"}))
                return Click::NotDone;
            if (QTest::qWaitFor(done, 10000))
                return Click::Done;
            qWarning("a click on %s at %d,%d did nothing; its window saw: %s",
                     qPrintable(widget->objectName()), at.x(), at.y(),
                     qPrintable(watch.events.join(", ")));
        }
        return watch.events.isEmpty() ? Click::NoPointer : Click::NotDone;
    }
    // The output no longer changing (a window's closing animation over), within 10 s.
    bool screenSettles() const {
        QImage last = screenGrab();
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(200);
            const QImage now = screenGrab();
            if (changed(last, now).isNull())
                return true;
            last = now;
        }
        return false;
    }

    // Where the code belongs: the placement's fractions of a 16:9 picture filling the output.
    QRect codePlace() const {
        return QRect(mOutput.width() / 10, mOutput.height() / 10, mOutput.width() / 4,
                     mOutput.width() / 4);
    }
    // A key pressed and released on the X server's keyboard, which weston's seat passes to the
    // focused surface.
    static bool key(const QString& name) { return run("xdotool", {"key", name}); }

    // Taps of the right arrow until the window moves on to `row`. Taps, not a held key: the
    // window moves on again while the key stays down, and a release from a separate process
    // may come late on a busy machine. More than one: a skip while the next segment is still
    // being made ready is ignored, as for a person, who would press again.
    void skip(int row) {
        const qsizetype before = mSteps.size();
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QVERIFY(key("Right"));
            if (QTest::qWaitFor([&] { return mSteps.size() > before; }, 4000))
                break;
        }
        QCOMPARE(mSteps.size(), before + 1);
        QCOMPARE(mSteps.last(), row);
    }

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        mOutput = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(mOutput.width() >= 640);
        QVERIFY2(mService.start(QDir::homePath()), qPrintable(mService.errorString()));
        TestPrefs::Fresh();
        QString access, refresh;
        QVERIFY(mService.signIn(&access, &refresh));
        TestPrefs::Store().Set(PrefKey::AccessToken, access);
        // The service video as the download cache would hold it, in a colour of our choosing.
        const QString service = Clips::Solid(ServiceColour, 180, QStringLiteral("bt709"), 10);
        QVERIFY(!service.isEmpty());
        QDir().mkpath(ServiceVideoContainer::ContentFolder());
        QVERIFY(QFile::copy(service, ServiceVideoContainer::ContentFolder() + "/smile-club.mp4"));
        const QString movie = Clips::Solid(MovieColour, 180, QStringLiteral("bt709"), 10);
        QVERIFY(!movie.isEmpty());
        // The stand-in makes the YouTube page's clip on first use, and the web engine starts on
        // first use: both before any player's clock runs, which still only has to outlast a
        // slow start here.
        QCOMPARE(mService.request("GET", "/youtube-media/" + YouTubeID + ".mp4").status, 200);
        {
            QWebEngineView warmUp;
            warmUp.setHtml("<title>warm</title>");
            QTRY_COMPARE_WITH_TIMEOUT(warmUp.title(), QStringLiteral("warm"), 30000);
        }
        PlaybackTiming::SetGiveUpMs(30000);
        const QString movieRow = "0\t" + QUrl::fromLocalFile(movie).toString() + "\t\tMovie\t0";
        mPlaylist.LoadPlaylistText(QStringList{
            movieRow,
            "3\tsmile-club\t\tSmile Club\t0\t1\t0.1\t0.1\t0.25\t#000000\t#FFFFFF\t" + Link,
            "2\t" + YouTubeID + "\t\tYouTube\t0", movieRow}
                                       .join('\n'));

        // The desktop before playback: the shell's panel across the top, which full screen must
        // cover.
        QImage desktop;
        QTRY_VERIFY_WITH_TIMEOUT(!(desktop = screenGrab()).isNull(), 10000);
        mPanel = desktop.pixel(mOutput.width() / 2, 4);
        QVERIFY2(!notFilledBy(desktop, ServiceColour).isEmpty(), "the video shows already");
        while (mPanelBottom < desktop.height() &&
               near(desktop.pixel(mOutput.width() / 2, mPanelBottom), mPanel))
            ++mPanelBottom;
        QVERIFY(mPanelBottom < desktop.height() / 4);
        QVERIFY(parkPointer());
    }
    // A test that ended early leaves no main window (nor its chooser) over what follows.
    void cleanup() {
        if (MainWindow* main = OpenWindow<MainWindow>())
            main->close();
    }
    void cleanupTestCase() {
        if (mWindow)
            mWindow->close();
    }

    // As the program starts on a machine without a graphics card: the probe found software
    // OpenGL on Wayland and chose the raster path, with Qt Quick in software; Qt's EGL
    // integration stays, for the windows' title bars.
    void rasterPathKeepsTheEglIntegration() {
        if (!qEnvironmentVariableIsEmpty("REELMONT_VIDEO_OUTPUT"))
            QSKIP("the video path is forced");
        QCOMPARE(qgetenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"), QByteArray());
        QCOMPARE(qgetenv("QT_QUICK_BACKEND"), QByteArray("software"));
        QCOMPARE(VideoOutput::Chosen(), VideoOutput::Path::Raster);
    }

    // GNOME and weston leave the frame to the program: every window a person meets has its
    // title bar, drawn on the output above and around its content.
    void everyWindowHasItsFrame() {
        MainWindow::SetQuitFunction([] {});
        const QList<std::function<QWidget*()>> windows = {
            [this] { return new EULAWindow(mWindows.context()); },
            [this] { return new LoginWindow(mWindows.context()); },
            [this] { return new MainWindow(mWindows.context()); }};
        for (const auto& make : windows) {
            const QImage before = screenGrab();
            QPointer<QWidget> window = make();
            window->show();
            const QRect frame = shownFrame(window, before);
            const QMargins margins = window->windowHandle()->frameMargins();
            const QString what = window->objectName();
            QVERIFY2(margins.top() >= 16 && margins.left() > 0,
                     qPrintable(what + " has no title bar"));
            QVERIFY2(!frame.isNull(), qPrintable(what + " is not drawn with its frame"));
            if (qobject_cast<EULAWindow*>(window))
                mLicenceOnScreen = frame.size();
            window->close();
            QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
            QVERIFY(screenSettles());
        }
    }

    // The program itself, started as a session starts it: its licence window comes up with its
    // frame, and nothing of ours is printed (the integration that the video path turns off once
    // printed two warnings at every start).
    void programStartsWithFrameAndNoWarning() {
        QVERIFY(mLicenceOnScreen.isValid());
        QTemporaryDir data;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This process's own choice is not the program's to inherit.
        for (const char* name :
             {"QT_XCB_GL_INTEGRATION", "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "QT_QUICK_BACKEND"})
            env.remove(name);
        env.insert("XDG_DATA_HOME", data.path()); // no agreement yet
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const QImage before = screenGrab();
        program.start(REELMONT_BINARY_DIR "/bin/reelmont", {});
        QVERIFY(program.waitForStarted());
        QRect shown;
        QTRY_VERIFY2_WITH_TIMEOUT((shown = changed(before, screenGrab())).size() ==
                                      mLicenceOnScreen,
                                  qPrintable(QString("the licence window shows as %1x%2")
                                                 .arg(shown.width())
                                                 .arg(shown.height())),
                                  30000);
        program.terminate();
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromLocal8Bit(program.readAll()), QString());
        QTRY_VERIFY_WITH_TIMEOUT(changed(before, screenGrab()).isNull(), 10000);
    }

    // Clicks of the compositor's pointer reach the main window's buttons and a chooser: the
    // education launcher opens its chooser, whose captions box and OK add the video; the play
    // button opens playback, which Escape ends.
    void clicksReachTheMainWindowAndAChooser() {
        MainWindow::SetQuitFunction([] {});
        const QImage desktop = screenGrab();
        QPointer<MainWindow> main = new MainWindow(mWindows.context());
        main->Document()->Playlist()->LoadPlaylistText({});
        main->show();
        const QRect mainFrame = shownFrame(main, desktop);
        QVERIFY(!mainFrame.isNull());
        const QMargins margins = main->windowHandle()->frameMargins();
        const QPoint mainOrigin = mainFrame.topLeft() + QPoint(margins.left(), margins.top());

        const QImage withMain = screenGrab();
        QPointer<ChooseEducationWindow> chooser;
        CLICK(main->findChild<QWidget*>("AddEducationButton"), mainOrigin,
              [&] { return bool(chooser = main->findChild<ChooseEducationWindow*>()); });
        QVERIFY(QTest::qWaitForWindowExposed(chooser, 15000));
        QVERIFY(chooser->windowHandle()->frameMargins().top() >= 16);
        // The chooser is placed by the compositor, over the main window: the middle of what
        // changed outside the main window's title (which turns grey) is in it, once the
        // pointer has left the launcher (which it lights).
        QVERIFY(parkPointer());
        const QRect mainTitle(mainFrame.topLeft(), QSize(mainFrame.width(), margins.top()));
        const int chooserWidth =
            chooser->size().grownBy(chooser->windowHandle()->frameMargins()).width();
        QRect area;
        QTRY_COMPARE_WITH_TIMEOUT((area = changed(withMain, screenGrab(), mainTitle)).width(),
                                  chooserWidth, 10000);
        const std::optional<QPoint> chooserOrigin = contentOrigin(chooser, area.center());
        QVERIFY(chooserOrigin);
        QTRY_VERIFY_WITH_TIMEOUT(chooser->PushButton2()->isEnabled(), 10000);
        CLICK(chooser->CheckBox1(), *chooserOrigin,
              [&] { return chooser->CheckBox1()->isChecked(); });
        CLICK(chooser->PushButton2(), *chooserOrigin, [&] { return !chooser; });
        QCOMPARE(main->Document()->Playlist()->RowCount(), 1);
        QVERIFY(main->Document()->Playlist()->Row(0).value(Segment::Source).endsWith("-en"));

        CLICK(main->findChild<QWidget*>("newPlayButton"), mainOrigin,
              [] { return OpenPlayback() && OpenPlayback()->isVisible(); });
        QPointer<BackdropWindow> playback = OpenPlayback();
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == playback->windowHandle(), 10000);
        QVERIFY(key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!playback, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), 10000);
        main->close();
        QTRY_VERIFY_WITH_TIMEOUT(!main, 10000);
        QVERIFY(parkPointer());
        // No window of ours left over the desktop that the playback checks compare with.
        const auto shown = [] {
            QStringList names;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    names << window->objectName();
            return names;
        };
        QTRY_COMPARE_WITH_TIMEOUT(shown(), QStringList(), 10000);
    }

    // Full screen on the output: the video's colour everywhere, where the shell's panel was
    // included.
    void movieFillsTheOutput() {
        BackdropWindow* window =
            OpenPlayback() ? OpenPlayback() : new BackdropWindow(mService.context(), mSignIn);
        mWindow = window;
        connect(window, &BackdropWindow::SegmentStarted, this,
                [this](int row, PlayerContainer*) { mSteps << row; });
        window->Play(&mPlaylist);
        QTRY_COMPARE_WITH_TIMEOUT(mSteps.size(), 1, 15000);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = notFilledBy(screenGrab(), MovieColour)).isEmpty(),
                                  qPrintable(wrong), 15000);
    }

    // Keys from the compositor's seat reach the playback window: the right arrow moves on to
    // the service video. Its code is decoded from the output's picture, in the part of it where
    // the placement puts it (with room for its quiet zone).
    void rightArrowSkipsToTheCodeAtItsPlace() {
        QVERIFY(mWindow);
        skip(1);
        if (QTest::currentTestFailed())
            return;
        const int margin = codePlace().width() / 8;
        const QRect around = codePlace().adjusted(-margin, -margin, margin, margin) & mOutput;
        QStringList seen;
        QImage shot;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (seen = ZbarDecode((shot = screenGrab()).copy(around))).contains(Link),
            qPrintable("read there: " + seen.join(", ") +
                       "; anywhere: " + ZbarDecode(shot).join(", ")),
            10000);
    }

    // Once the code shows, the video still fills the rest of the output.
    void fullScreenHoldsUnderTheCode() {
        QVERIFY(mWindow);
        QTRY_VERIFY_WITH_TIMEOUT(ZbarDecode(screenGrab()).contains(Link), 10000);
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (wrong = notFilledBy(screenGrab(), ServiceColour, codePlace())).isEmpty(),
            qPrintable(wrong), 10000);
    }

    // The YouTube row's page plays in the window.
    void youTubePagePlays() {
        QVERIFY(mWindow);
        skip(2);
        if (QTest::currentTestFailed())
            return;
        QPointer<YouTubeContainer> player =
            qobject_cast<YouTubeContainer*>(mWindow->YouTubePlayer());
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(!player || YouTubeContainer::IsPlaying(player->YouTubeStatus()),
                                 30000);
        QVERIFY(player);
        // The page's picture, not the desktop, at the top of the output.
        QTRY_VERIFY_WITH_TIMEOUT(!near(screenGrab().pixel(mOutput.width() / 2, 4), mPanel), 10000);
    }

    // With the web page playing: no window of the raster path draws with
    // OpenGL, which in software would cost a core.
    void noWindowDrawsWithOpenGL() {
        if (!qEnvironmentVariableIsEmpty("REELMONT_VIDEO_OUTPUT"))
            QSKIP("the video path is forced");
        for (QWindow* window : QGuiApplication::allWindows())
            QVERIFY2(!window->isVisible() || window->surfaceType() == QSurface::RasterSurface,
                     qPrintable(window->objectName()));
    }

    // Past the web page, full screen still holds: the next video covers the whole output.
    void movieAfterYouTubeFillsTheOutput() {
        QVERIFY(mWindow);
        skip(3);
        if (QTest::currentTestFailed())
            return;
        QString wrong;
        QTRY_VERIFY2_WITH_TIMEOUT((wrong = notFilledBy(screenGrab(), MovieColour)).isEmpty(),
                                  qPrintable(wrong), 15000);
    }

    void escapeEndsPlayback() {
        QVERIFY(mWindow);
        QVERIFY(key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow, 5000);
        // The desktop again.
        QTRY_VERIFY_WITH_TIMEOUT(near(screenGrab().pixel(mOutput.width() / 2, 4), mPanel), 10000);
    }

    // Local movies, education videos and marketing videos with and without their code, in an
    // order that has every change of kind in both directions, round after round. Each step is
    // awaited both as the window's step and as its colour on the output (a still picture and a step
    // that never came look alike); the right arrow ends every other segment, the segment's end the
    // rest, alternating between rounds. Every step is logged.
    void mixedLoopNeverStalls() {
        struct Kind {
            const char* name;
            QRgb colour;
            QString row;
        };
        const QString movie = Clips::Solid(MovieColour, 4, QStringLiteral("bt709"), 10);
        const QString education = Clips::Solid(EducationColour, 4, QStringLiteral("bt709"), 10);
        const QString coded = Clips::Solid(ServiceColour, 4, QStringLiteral("bt709"), 10);
        const QString plain = Clips::Solid(PlainMarketingColour, 4, QStringLiteral("bt709"), 10);
        QVERIFY(!movie.isEmpty() && !education.isEmpty() && !coded.isEmpty() && !plain.isEmpty());
        const QString folder = ServiceVideoContainer::ContentFolder();
        for (const auto& [file, slug] :
             {std::pair{education, "brushing-basics"}, std::pair{coded, "spring-offer"},
              std::pair{plain, "whitening-promo"}}) {
            QFile::remove(folder + "/" + slug + ".mp4");
            QVERIFY(QFile::copy(file, folder + "/" + slug + ".mp4"));
        }
        const QList<Kind> kinds = {
            {"movie", MovieColour, "0\t" + QUrl::fromLocalFile(movie).toString() + "\t\tMovie\t0"},
            {"education", EducationColour, "1\tbrushing-basics\t\tBrushing\t0"},
            {"marketing with code", ServiceColour,
             "3\tspring-offer\t\tOffer\t0\t1\t0.1\t0.1\t0.25\t#000000\t#FFFFFF\t" + Link},
            {"marketing", PlainMarketingColour, "3\twhitening-promo\t\tWhitening\t0"}};
        // A segment shorter than the give-up time keeps its last picture until then: the clips
        // last that long.
        PlaybackTiming::SetGiveUpMs(4000);
        // Each of the twelve changes between two different kinds once per round.
        const QList<int> order = {0, 1, 2, 3, 0, 2, 1, 3, 2, 0, 3, 1};
        QStringList rows;
        for (int kind : order)
            rows << kinds[kind].row;
        mMixed.LoadPlaylistText(rows.join('\n'));

        QElapsedTimer clock;
        clock.start();
        QStringList log;
        const auto note = [&](const QString& line) {
            log << QString("%1 ms: %2").arg(clock.elapsed(), 6).arg(line);
        };
        QList<int> steps;
        auto* window = new BackdropWindow(mService.context(), mSignIn);
        // What the window holds, for a step that does not come.
        const auto state = [&] {
            QStringList held;
            if (window->FilePlayer())
                held << "movie player";
            if (window->ServiceVideoPlayer())
                held << "service video player";
            if (window->PreparedPlayer())
                held << "prepared player";
            return QString("at row %1 holding %2; next step timer %3; %4 token requests; %5")
                .arg(window->CurrentSegment())
                .arg(held.isEmpty() ? QString("nothing") : held.join(", "))
                .arg(window->NextSegmentTimer()->isActive() ? "on" : "off")
                .arg(mService.requestedPaths("/api/sas-token").size())
                .arg(window->Problems().join("; "));
        };
        mWindow = window;
        connect(window, &BackdropWindow::SegmentStarted, this, [&](int row, PlayerContainer*) {
            steps << row;
            note(QString("step to row %1 (%2)").arg(row).arg(kinds[order[row]].name));
        });
        connect(window, &BackdropWindow::SegmentSkipped, this,
                [&](int row) { note(QString("row %1 passed over").arg(row)); });
        window->Play(&mMixed);
        // Away from where the code sits.
        const QPoint probe(mOutput.width() * 3 / 4, mOutput.height() * 3 / 4);
        const int loopSeconds = qEnvironmentVariableIsSet("REELMONT_TEST_LOOP_SECONDS")
                                    ? qEnvironmentVariableIntValue("REELMONT_TEST_LOOP_SECONDS")
                                    : 45;
        int rounds = 0;
        for (int step = 0;; ++step) {
            const int row = step % int(order.size());
            const Kind& kind = kinds[order[row]];
            QVERIFY2(QTest::qWaitFor([&] { return steps.size() > step; }, 20000),
                     qPrintable("stalled before row " + QString::number(row) + ", " + state() +
                                ":\n" + log.join('\n')));
            QVERIFY2(steps[step] == row, qPrintable(log.join('\n')));
            // Unless the segment has ended already (a tap of the last step came with its end).
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             return steps.size() > step + 1 ||
                                    near(screenGrab().pixel(probe), kind.colour);
                         },
                         10000),
                     qPrintable(QString("row %1 (%2) never showed:\n").arg(row).arg(kind.name) +
                                log.join('\n')));
            note("shows");
            if ((step + rounds) % 2 == 0) {
                while (steps.size() == step + 1 && clock.elapsed() < 200000) {
                    note("right arrow");
                    QVERIFY(key("Right"));
                    if (QTest::qWaitFor([&] { return steps.size() > step + 1; }, 2000))
                        break;
                }
            }
            // Whole rounds only, for about 45 s (REELMONT_TEST_LOOP_SECONDS, to look longer).
            if (row + 1 == order.size()) {
                ++rounds;
                if (clock.elapsed() > 1000 * loopSeconds)
                    break;
            }
        }
        qInfo("%d rounds of %d changes in %lld s; the steps:\n%s", rounds, int(order.size()),
              clock.elapsed() / 1000, qPrintable(log.join('\n')));
        QVERIFY(key("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!mWindow, 10000);
        PlaybackTiming::SetGiveUpMs(30000);
    }
};

int main(int argc, char* argv[]) {
    // As the program starts: the video path is chosen before the application exists.
    VideoOutput::PrepareProcess();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    WaylandPlaybackTest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_WaylandPlayback.moc"
