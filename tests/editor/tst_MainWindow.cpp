/*
 * Drives a real main window through the shared editor fixture and checks its controls, layout,
 * stored frame, adding files, playback, autoplay, sign-out and links. Each test starts from fresh
 * preferences and an empty sink of opened addresses. Each test ends by closing any playback window
 * and then every fixture window. Preferences are written before openMainWindow, because the window
 * reads them when it is built. File dialogs and alerts are answered or captured through the
 * support helpers instead of being shown.
 */
#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"

#include "base/UserPaths.h"
#include "editor/AddPlaylistItemButton.h"
#include "editor/MovieFileIntake.h"
#include "editor/PreviewPane.h"
#include "playback/BackdropWindow.h"
#include "playback/FileContainer.h"
#include "playback/PlayerContainer.h"
#include "widgets/CentreWindow.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureCanvas.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

using namespace EditorFixture;

// Receives the addresses the window asks the desktop to open.
class UrlSink : public QObject {
    Q_OBJECT
public:
    // Keeps every address in the order the desktop was asked to open it, duplicates included; init
    // clears it before each test.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The main window: controls and layout, frame storage, add file, play, autoplay, sign-out and
// the two links.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;
    UrlSink mSink;

    // Searches all descendants by object name and returns null when none matches. Callers that use
    // the result at once rely on the name existing.
    static QWidget* control(MainWindow* w, const char* name) {
        return w->findChild<QWidget*>(QLatin1String(name));
    }
    // Clicks at (5, 5), near the widget's top-left corner, so even small controls take the click
    // inside their bounds.
    static void click(QWidget* target, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(target, Qt::LeftButton, mods, QPoint(5, 5));
    }
    // Reads the preferences file on disk rather than the in-memory values, so a test can see what
    // was really saved. It returns an empty object when the file cannot be opened, and also when
    // its contents are not a JSON object.
    static QJsonObject prefsFile() {
        QFile f(prefs().fileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

private slots:
    // Routes both file and https addresses to the sink. Opening the data folder or the help page
    // is then recorded, and nothing is launched.
    void initTestCase() {
        FileTypes::Register();
        for (const char* scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &mSink, "open");
    }
    void init() {
        freshPrefs();
        mSink.urls.clear();
    }
    // Closes the playback window before the fixture's windows, so a test that started playback
    // leaves nothing open for the next one.
    void cleanup() {
        if (BackdropWindow* b = OpenPlayback())
            b->close();
        closeAll();
    }

    // Geometries are relative to each control's parent. The play picture's (186, 96) is measured
    // inside the 436 × 257 preview box, that is (436 - 64) / 2 and (257 - 64) / 2 rounded down.
    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("logo") << "Canvas1" << QRect(21, 20, 212, 36);
        QTest::newRow("heading") << "Canvas2" << QRect(22, 89, 169, 58);
        QTest::newRow("education") << "AddEducationButton" << QRect(22, 159, 223, 39);
        QTest::newRow("marketing") << "AddMarketingButton" << QRect(22, 199, 223, 39);
        QTest::newRow("file") << "AddFileButton" << QRect(22, 239, 223, 39);
        QTest::newRow("cloud") << "MyCloudPlaylistsButton" << QRect(22, 279, 223, 39);
        QTest::newRow("premade") << "AddCloudPlaylistButton" << QRect(22, 319, 223, 39);
        QTest::newRow("YouTube") << "AddYouTubeButton" << QRect(22, 364, 223, 39);
        QTest::newRow("list heading") << "Canvas3" << QRect(267, 10, 189, 30);
        QTest::newRow("play") << "newPlayButton" << QRect(556, 11, 147, 28);
        QTest::newRow("list") << "SegmentsList" << QRect(267, 44, 436, 536);
        QTest::newRow("preview heading") << "PreviewLabel" << QRect(733, 11, 169, 30);
        QTest::newRow("help") << "HelpCenterLabel" << QRect(1027, 11, 142, 30);
        QTest::newRow("preview") << "PreviewBox" << QRect(733, 44, 436, 257);
        QTest::newRow("play picture (in the box)") << "PlayButtonImage" << QRect(186, 96, 64, 64);
        QTest::newRow("volume label") << "newVolumeLabel" << QRect(733, 303, 156, 28);
        // The slider starts 60 pixels before the 156-wide label ends: 733 + 156 - 60 = 829.
        QTest::newRow("volume") << "VolumeSlider" << QRect(829, 311, 100, 23);
        QTest::newRow("version") << "VersionLabel" << QRect(18, 578, 180, 20);
    }
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The content size is checked first so every expected rectangle is measured at the 1200 ×
        // 600 design size.
        QCOMPARE(w->Content()->size(), QSize(1200, 600));
        QWidget* c = w->findChild<QWidget*>(name);
        QVERIFY(c);
        QCOMPARE(c->geometry(), place);
    }

    void startState() {
        MainWindow* w = openMainWindow();
        w->show();
        QCOMPARE(w->windowTitle(), "Reelmont");
        QCOMPARE(w->Content()->minimumSize(), QSize(1200, 600));
        QCOMPARE(static_cast<QLabel*>(control(w, "VersionLabel"))->text(), "2.2.0 build 300");
        QWidget* youTube = control(w, "AddYouTubeButton");
        QVERIFY(!youTube->isVisible());
        QVERIFY(!youTube->isEnabled());
        QVERIFY(!control(w, "PlayButtonImage")->isVisible());
        QVERIFY(!control(w, "VolumeSlider")->isVisible());
        QVERIFY(control(w, "newVolumeLabel")->isVisible());
        auto* slider = static_cast<QSlider*>(control(w, "VolumeSlider"));
        QCOMPARE(slider->maximum(), 100);
        QCOMPARE(slider->pageStep(), 25);
        QVERIFY(!w->findChild<QTimer*>("AutoplayTimer")->isActive());
    }

    // Height is changed by the window's own height + 300, because the window includes the menu
    // bar. Only the 600-pixel content grows, to 900.
    void resizeLayout() {
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(1600, w->height() + 300);
        QTRY_COMPARE(w->Content()->size(), QSize(1600, 900));
        QCOMPARE(control(w, "SegmentsList")->geometry(), QRect(267, 44, 636, 836));
        QCOMPARE(control(w, "PreviewBox")->geometry(), QRect(933, 44, 636, 375));
        QCOMPARE(control(w, "HelpCenterLabel")->x(), 1427);
        QCOMPARE(control(w, "VersionLabel")->y(), 878);
        // The picture area is the preview box inset by 20 on each side: 933 + 20 = 953, 44 + 20 =
        // 64, 636 - 40 = 596 and 375 - 40 = 335.
        QCOMPARE(w->previewPane()->PictureRect(), QRect(953, 64, 596, 335));
    }

    // Samples pixel (222, 1) at the right edge of the 223-wide button. Entering must change it,
    // and leaving must restore exactly the colour seen before any hover.
    void hoverTint() {
        MainWindow* w = openMainWindow();
        w->show();
        auto* button = w->findChild<AddPlaylistItemButton*>("AddFileButton");
        const QColor plain = button->grab().toImage().pixelColor(222, 1);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
        QVERIFY(button->Hover());
        const QColor tinted = button->grab().toImage().pixelColor(222, 1);
        QVERIFY(tinted != plain);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        QVERIFY(!button->Hover());
        QCOMPARE(button->grab().toImage().pixelColor(222, 1), plain);
    }

    // Keys in a row's map are preference names; a key that is absent stays unset.
    void frame_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("expected"); // content rectangle; x -1 means centred
        QTest::newRow("nothing stored: centred") << QVariantMap{} << QRect(-1, -1, 1200, 600);
        QTest::newRow("all four") << QVariantMap{{"winTop", 40},
                                                 {"winLeft", 30},
                                                 {"winWidth", 1300},
                                                 {"winHeight", 700}}
                                  << QRect(30, 40, 1300, 700);
        // Once any position is stored the window is not centred: the missing top reads as 0.
        QTest::newRow("only left: no centring")
            << QVariantMap{{"winLeft", 15}} << QRect(15, 0, 1200, 600);
        // A stored size below the 1200 × 600 minimum is raised to it, and the position falls back
        // to (0, 0).
        QTest::newRow("too small grows")
            << QVariantMap{{"winWidth", 300}, {"winHeight", 200}} << QRect(0, 0, 1200, 600);
    }
    void frame() {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, expected);
        // Only preferences whose name appears in the row's map are set, so every other key keeps
        // its fresh default.
        for (const PrefKey key : AllPrefKeys())
            if (stored.contains(PrefKeyName(key)))
                prefs().Set(key, stored.value(PrefKeyName(key)));
        // Read before showing: the offscreen platform nudges windows by its pretend frame.
        MainWindow* w = openMainWindow();
        // Centred means half the spare screen space on each axis. On a 1920 × 1080 screen that
        // would be (360, 240).
        if (expected.x() == -1) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            expected.moveTopLeft(QPoint((screen.width() - 1200) / 2, (screen.height() - 600) / 2));
        }
        QCOMPARE(w->geometry().topLeft(), expected.topLeft());
        QCOMPARE(w->width(), expected.width());
        // The window's height includes the menu bar, while the stored and expected heights are the
        // content's alone.
        QCOMPARE(w->height() - w->menuBar()->sizeHint().height(), expected.height());
    }

    // The playlist preference holds one tab-separated row per line. After one segment is added
    // there are two rows, so exactly one newline is stored.
    void closingStoresFrameAndPlaylist() {
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t100");
        MainWindow* w = openMainWindow();
        w->setGeometry(70, 80, 1250, w->height() + 10);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Document()->Playlist()->AddSegment({"1", "b", "", "B", "100"});
        closeAll();
        Prefs& p = prefs();
        QCOMPARE(p.Get(PrefKey::WinLeft).toInt(), 70);
        QCOMPARE(p.Get(PrefKey::WinTop).toInt(), 80);
        QCOMPARE(p.Get(PrefKey::WinWidth).toInt(), 1250);
        // The window was made 10 pixels taller than its 600-pixel content. The stored height is
        // 610, the content height without the menu bar.
        QCOMPARE(p.Get(PrefKey::WinHeight).toInt(), 610);
        QCOMPARE(p.Get(PrefKey::Playlist).toString().count('\n'), 1);

        // A second window built after closing reads the frame and playlist that closing stored.
        MainWindow* again = openMainWindow(); // comes back where it was
        QCOMPARE(again->geometry().topLeft(), QPoint(70, 80));
        QCOMPARE(again->Document()->Playlist()->RowCount(), 2);
    }

    // Wayland places every top-level window itself and ignores move(); elsewhere the program
    // places its windows.
    void programPlacesWindows_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("places");
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("offscreen") << "offscreen" << true;
        QTest::newRow("framebuffer") << "eglfs" << true;
        QTest::newRow("Wayland") << "wayland" << false;
        QTest::newRow("Wayland over EGL") << "wayland-egl" << false;
        QTest::newRow("Wayland, other case") << "Wayland" << false;
        QTest::newRow("a name that only holds the word") << "xwayland-less" << true;
    }
    // The rows expect a case-insensitive match on names that begin with the word. A name that
    // merely contains it, such as xwayland-less, still means the program places its windows.
    void programPlacesWindows() {
        QFETCH(QString, platform);
        QFETCH(bool, places);
        QCOMPARE(ProgramPlacesWindows(platform), places);
    }

    // Where the windowing system places windows, the main window is not moved (no centring, no
    // stored position), and closing stores its size but never the (0, 0) it reads as position:
    // a position stored where it was ours stays for when it is ours again.
    void frameWhereSystemPlaces_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::newRow("first run") << QVariantMap{};
        QTest::newRow("position from an earlier session")
            << QVariantMap{{"winTop", 40}, {"winLeft", 30}};
    }
    void frameWhereSystemPlaces() {
        QFETCH(QVariantMap, stored);
        Prefs& p = prefs();
        // Each stored entry is matched to its key by name; a name with no key is skipped.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            for (const PrefKey key : AllPrefKeys())
                if (PrefKeyName(key) == it.key())
                    p.Set(key, it.value());
        SetWindowPlatformName(QStringLiteral("wayland"));
        // The scope guard clears the platform override on every way out, including a failed check
        // that returns early.
        auto restore = qScopeGuard([] { SetWindowPlatformName(QString()); });
        MainWindow* w = openMainWindow();
        // WA_Moved stays unset only if nothing called move() or setGeometry with a position while
        // the window was built.
        QVERIFY(!w->testAttribute(Qt::WA_Moved));
        QCOMPARE(w->width(), 1200);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->resize(1300, w->height() + 20);
        closeAll();
        // On the first run both sides are invalid QVariants, so closing must not have written any
        // position. Otherwise the values from the earlier session must survive unchanged.
        QCOMPARE(p.Get(PrefKey::WinLeft), stored.value("winLeft"));
        QCOMPARE(p.Get(PrefKey::WinTop), stored.value("winTop"));
        QCOMPARE(p.Get(PrefKey::WinWidth).toInt(), 1300);
        // The window was resized to 20 pixels more than its 600-pixel content, so 620 is stored.
        QCOMPARE(p.Get(PrefKey::WinHeight).toInt(), 620);
    }

    // The dialog offers movies and both playlist kinds; a playlist chosen there is not made a
    // movie row (it would only show black): the alert says how it opens.
    void addFile_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("movie") << "Smile Tips.mp4"
                               << "Smile Tips.mp4";
        QTest::newRow("playlist file is refused") << "old.ztvp" << QString();
    }
    // The answer decides which file is made. An empty answer means the dialog was cancelled. A row
    // with a title gets a playable movie from realMovie. A row without a title only gets a file
    // with that name.
    void addFile() {
        QFETCH(QString, answer);
        QFETCH(QString, title);
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t40");
        MainWindow* w = openMainWindow();
        w->show();
        PlaylistDocument* list = w->Document();
        list->SelectRow(0);
        const QString path = answer.isEmpty()  ? QString()
                             : title.isEmpty() ? movieFile(mDir, answer)
                                               : realMovie(mDir, answer);
        // The answer is queued before the click, because the click asks the dialog at once.
        FileDialog::PushAnswer(path);
        click(control(w, "AddFileButton"));
        QCOMPARE(FileDialog::AskedCount(), 1);
        QCOMPARE(FileDialog::LastTypeNames(), FileTypes::All());
        // Intake runs asynchronously; a movie can take up to 30 seconds to read.
        QTRY_VERIFY_WITH_TIMEOUT(!w->segmentsList()->Intake()->IsBusy(), 30000);
        // When nothing is added, the single row and its selection stay. An alert is expected only
        // for the refused playlist file, never for a cancel.
        if (title.isEmpty()) {
            QCOMPARE(list->Playlist()->RowCount(), 1);
            QCOMPARE(list->SelectedRow(), 0);
            QCOMPARE(capture.alerts().size(), answer.isEmpty() ? 0 : 1);
            return;
        }
        QCOMPARE(list->Playlist()->RowCount(), 2);
        // The first five fields of a new movie row are checked. The movie is appended after the
        // selected row and becomes selected, with volume 100 shown on the slider.
        QCOMPARE(list->Playlist()->Row(1).mid(0, 5),
                 (QStringList{"0", MovieFiles::SourceFor(path), "", title, "100"}));
        QCOMPARE(list->SelectedRow(), 1);
        QVERIFY(control(w, "VolumeSlider")->isVisible());
        QCOMPARE(static_cast<QSlider*>(control(w, "VolumeSlider"))->value(), 100);
    }

    void playButton_data() {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QStringList>("alerts");
        QTest::newRow("none missing") << 0 << QStringList{};
        QTest::newRow("one missing")
            << 1
            << QStringList{"Reelmont cannot find 1 video file in your playlist. They may have been "
                           "moved, renamed, or deleted. Missing videos are marked in red."};
        // The alert says "file" for one missing movie and "files" for more.
        QTest::newRow("two missing")
            << 2
            << QStringList{"Reelmont cannot find 2 video files in your playlist. They may have "
                           "been moved, renamed, or deleted. Missing videos are marked in red."};
    }
    void playButton() {
        QFETCH(int, missing);
        QFETCH(QStringList, alerts);
        AlertCapture capture;
        // There is one movie row that exists and one non-movie row, then one row under the
        // temporary folder for each missing file. No missing file is ever created, so only the
        // missing movie rows are counted.
        QStringList rows = {movieRow(movieFile(mDir, "here.mp4")).join('\t'),
                            "1\tslug\t\tEdu\t100"};
        for (int i = 0; i < missing; ++i)
            rows << movieRow(mDir.filePath(QString("gone%1.mp4").arg(i))).join('\t');
        prefs().Set(PrefKey::Playlist, rows.join('\n'));
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Document()->SelectRow(0);
        click(control(w, "newPlayButton"));
        // Missing files are reported, but playback still starts. The main window hides and its
        // selection is cleared to -1, which hides the volume slider.
        QCOMPARE(capture.alerts(), alerts);
        QVERIFY(OpenPlayback() && OpenPlayback()->isVisible());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->Document()->SelectedRow(), -1);
        QVERIFY(!control(w, "VolumeSlider")->isVisible());
    }

    // The play button hands the playlist to the playback window; the main window and its menu
    // bar come back when playback ends, and rows changed meanwhile are what plays next.
    void playbackHandsBackTheMainWindow() {
        prefs().Set(PrefKey::Playlist, "7\tx\t\tnothing to play\t100");
        MainWindow* w = openMainWindow();
        w->menuBar()->addMenu(QStringLiteral("File"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        click(control(w, "newPlayButton"));
        QPointer<BackdropWindow> playback = OpenPlayback();
        QVERIFY(playback && playback->isVisible());
        // Playlist() returns a pointer, and QCOMPARE here checks identity. Playback therefore uses
        // the document's own list, not a copy, which is why later edits are what plays next.
        QCOMPARE(playback->Playlist(), w->Document()->Playlist());
        QVERIFY(!w->isVisible());
        QVERIFY(w->menuBar()->isHidden());

        // The spy is made before close so the single PlaybackEnded emission is caught.
        QSignalSpy ended(playback.data(), &BackdropWindow::PlaybackEnded);
        playback->close();
        QCOMPARE(ended.size(), 1);
        QVERIFY(w->isVisible());
        QVERIFY(!w->menuBar()->isHidden());
        // The QPointer turns null only once the playback window is deleted. That happens some time
        // after close, so the check waits for it.
        QTRY_VERIFY(!playback);
    }

    void autoplay_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("on") << QVariant(true);
        QTest::newRow("off") << QVariant(false);
        QTest::newRow("never set") << QVariant();
    }
    // A QVariant that was never set converts to false, so that row behaves as off.
    void autoplay() {
        QFETCH(QVariant, stored);
        AlertCapture capture;
        prefs().Set(PrefKey::Autoplay, stored);
        // A missing file does not hold automatic start up, and is not counted.
        prefs().Set(PrefKey::Playlist, movieRow("/gone/x.mp4").join('\t'));
        QElapsedTimer clock;
        clock.start();
        MainWindow* w = openMainWindow();
        w->show();
        const bool on = stored.toBool();
        QCOMPARE(windows().menu().Item(MenuItem::FileStartPlaylist)->isChecked(), on);
        QTimer* timer = w->findChild<QTimer*>("AutoplayTimer");
        QCOMPARE(timer->isActive(), on);
        if (!on)
            return;
        QVERIFY(timer->isSingleShot());
        // The single-shot timer must not start playback before one second has passed since before
        // the window was built, and it waits at most five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(OpenPlayback() && OpenPlayback()->isVisible(), 5000);
        QVERIFY(clock.elapsed() >= 1000);
        QVERIFY(!w->isVisible());
        QVERIFY(capture.alerts().isEmpty());
    }

    // Automatic playback never starts under a window the user has opened over the main window:
    // it waits until that window closes.
    void autoplayWaitsForOpenWindows_data() {
        QTest::addColumn<QString>("opened");
        QTest::newRow("chooser") << "chooser";
        QTest::newRow("alert") << "alert";
    }
    // RealAlerts shows real message boxes, so the alert stays open over the main window as a user
    // would see it.
    void autoplayWaitsForOpenWindows() {
        QFETCH(QString, opened);
        AlertCapture capture;
        RealAlerts real;
        prefs().Set(PrefKey::Autoplay, true);
        MainWindow* w = openMainWindow();
        w->show();
        QPointer<QWidget> over;
        if (opened == "chooser") {
            w->AddYouTube();
            over = w->findChild<QDialog*>();
        } else {
            MessageBox::Alert("Something to read first.", w);
            over = RealAlerts::find("Something to read first.");
        }
        QVERIFY(over && over->isVisible());
        // The timer's time comes and goes twice: still no playback.
        QTimer* timer = w->findChild<QTimer*>("AutoplayTimer");
        QSignalSpy fired(timer, &QTimer::timeout);
        // The timeout signal must fire at least twice while the window is open. A single-shot
        // timer only fires twice if it is started again, so waiting keeps it running.
        QTRY_VERIFY_WITH_TIMEOUT(fired.size() >= 2, 5000);
        QVERIFY(!OpenPlayback());
        QVERIFY(w->isVisible());
        // A real message box is dismissed through its button. The YouTube chooser is closed
        // directly, after which playback must start.
        if (auto* box = qobject_cast<QMessageBox*>(over.data()))
            QVERIFY(RealAlerts::press(box));
        else
            over->close();
        QTRY_VERIFY_WITH_TIMEOUT(OpenPlayback() && OpenPlayback()->isVisible(), 5000);
        QVERIFY(!w->isVisible());
    }

    void signOut() {
        AlertCapture capture;
        Prefs& p = prefs();
        p.Set(PrefKey::AccessToken, "tok-a");
        p.Set(PrefKey::RefreshToken, "tok-r");
        p.Set(PrefKey::EulaAgree, true);
        // The save must succeed first, so the file holds the tokens that signing out has to
        // remove.
        QVERIFY(p.Save());
        int quits = 0;
        MainWindow* w = openMainWindow();
        // The quit function is set to a counter, so signing out counts a quit instead of ending
        // the test run.
        MainWindow::SetQuitFunction([&] { ++quits; });
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        windows().menu().Item(MenuItem::FileSignOut)->trigger();
        QCOMPARE(quits, 1);
        QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr);
        const QJsonObject file = prefsFile();
        // A token may be absent from the file or written as null. Either way it is gone, while the
        // licence agreement flag is kept.
        QVERIFY(file.value("access_token").isNull() || file.value("access_token").isUndefined());
        QVERIFY(file.value("refresh_token").isNull() || file.value("refresh_token").isUndefined());
        QCOMPARE(file.value("eula_agree").toBool(), true);
        QVERIFY(!p.HasValue(PrefKey::AccessToken));
        QVERIFY(capture.alerts().isEmpty());
    }

    void signOutWhenThePreferencesCannotBeWritten() {
        AlertCapture capture;
        Prefs& p = prefs();
        p.Set(PrefKey::AccessToken, "tok-a");
        // A folder where the file should be: the save fails.
        QVERIFY(QDir().mkpath(p.fileName()));
        int quits = 0;
        MainWindow* w = openMainWindow();
        MainWindow::SetQuitFunction([&] { ++quits; });
        w->LogOut();
        QCOMPARE(capture.alerts(), QStringList{"Could not save preferences."});
        // The reason follows: which file, and what went wrong.
        QVERIFY(MessageBox::CapturedReasons().value(0).contains(p.fileName()));
        // Even when saving fails, the alert is shown and the program quits once.
        QCOMPARE(quits, 1);
        QDir(p.fileName()).removeRecursively();
    }

    void links_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<QUrl>>("opened");
        const QUrl data = QUrl::fromLocalFile(UserPaths::DataFolder());
        // The logo opens the data folder only with both Alt and Shift held; a plain click or Shift
        // alone opens nothing.
        QTest::newRow("logo, plain click") << "Canvas1" << 0 << QList<QUrl>{};
        QTest::newRow("logo, shift only") << "Canvas1" << int(Qt::ShiftModifier) << QList<QUrl>{};
        QTest::newRow("logo, alt and shift")
            << "Canvas1" << int(Qt::AltModifier | Qt::ShiftModifier) << QList<QUrl>{data};
        QTest::newRow("help picture") << "HelpCenterLabel" << 0 << QList<QUrl>{AppMenu::HelpPage()};
    }
    void links() {
        QFETCH(QString, target);
        QFETCH(int, modifiers);
        QFETCH(QList<QUrl>, opened);
        MainWindow* w = openMainWindow();
        w->show();
        click(w->findChild<QWidget*>(target), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(mSink.urls, opened);
    }

    // A click on the box previews the selected movie inside the screen; selecting another row
    // or resizing the window ends the preview.
    void previewOfAMovieFile() {
        AlertCapture capture;
        const QString path = movieFile(mDir, "preview.mp4");
        prefs().Set(PrefKey::Playlist, movieRow(path).join('\t') + "\t\n1\tedu\t\tEdu\t100");
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PreviewPane* pane = w->previewPane();
        w->Document()->SelectRow(0);
        click(pane);
        QPointer<PlayerContainer> player = pane->FilePlayer();
        QVERIFY(player);
        QVERIFY(player->IsPreview());
        // The preview player is a child of the content widget, not of the pane. It sits 20 pixels
        // inside the pane's geometry on every side.
        QCOMPARE(player->parentWidget(), w->Content());
        QCOMPARE(player->geometry(), pane->geometry().adjusted(20, 20, -20, -20));
        QCOMPARE(static_cast<FileContainer*>(player.data())->FilePath(),
                 MovieFiles::SourceFor(path));
        w->Document()->SelectRow(1);
        // Selecting another row clears the pane's player at once. The widget itself is deleted
        // later, so the QPointer is polled until it turns null.
        QVERIFY(!pane->FilePlayer());
        QTRY_VERIFY(player.isNull());

        w->Document()->SelectRow(0);
        click(pane);
        QVERIFY(pane->FilePlayer());
        // Widening the window by 100 pixels closes the preview, as the window is laid out anew.
        w->resize(w->width() + 100, w->height());
        QTRY_VERIFY(!pane->FilePlayer());
    }

    // The missing-file alert of a preview runs an event loop of its own; the owner may close
    // the preview meanwhile (a resize, a handed-over playlist), and the player must not go on
    // using itself after the alert.
    void previewClosedWhileItsAlertIsOpen() {
        const bool capturing = MessageBox::Capturing();
        // Capture is switched off so the alert runs its own modal event loop. The earlier setting
        // is restored before the final comparison.
        MessageBox::SetCapture(false);
        prefs().Set(PrefKey::Playlist, movieRow(mDir.filePath("gone.mp4")).join('\t'));
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        PreviewPane* pane = w->previewPane();
        w->Document()->SelectRow(0);
        QStringList shown;
        const auto connection = MessageBox::OnShown(this, [&](const QString& text) {
            shown << text;
            // Both run inside the alert's own event loop.
            QTimer::singleShot(50, pane, [pane] { pane->ClosePlayers(); });
            QTimer::singleShot(200, this, [] {
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->reject();
            });
        });
        click(pane);
        QPointer<PlayerContainer> player = pane->FilePlayer();
        QVERIFY(player);
        QTRY_COMPARE(shown.size(), 1);
        QTRY_VERIFY(!player);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        disconnect(connection);
        MessageBox::SetCapture(capturing);
        QCOMPARE(shown.first(),
                 QString("Movie file could not be found. It may have been moved, renamed, or "
                         "deleted."));
    }

    // A movie row whose source is no file address previews like a missing file: the alert.
    void previewOfANonFileSource() {
        AlertCapture capture;
        // The source is a web address, not a local file, so the preview shows the missing-file
        // alert.
        prefs().Set(PrefKey::Playlist, "0\thttps://example.com/clip.mp4\t\tclip\t100");
        MainWindow* w = openMainWindow();
        w->show();
        w->Document()->SelectRow(0);
        click(w->previewPane());
        QTRY_COMPARE(capture.alerts(),
                     QStringList{"Movie file could not be found. It may have been moved, "
                                 "renamed, or deleted."});
    }

    void previewBoxClickWithoutSelection() {
        MainWindow* w = openMainWindow();
        w->show();
        click(control(w, "PreviewBox"));
        PreviewPane* pane = w->previewPane();
        // With no row selected, a click creates none of the three players.
        QVERIFY(!pane->FilePlayer() && !pane->ServiceVideoPlayer() && !pane->YouTubePlayer());
        // Only the television picture: black bezel, the screen inside.
        const QImage box = pane->grab().toImage();
        // The corner pixel at (5, 5) lies on the black bezel, while the centre lies on the screen
        // inside it and so is not black.
        QCOMPARE(box.pixelColor(5, 5), QColor(Qt::black));
        QVERIFY(box.pixelColor(pane->width() / 2, pane->height() / 2) != QColor(Qt::black));
    }
};

REELMONT_TEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
