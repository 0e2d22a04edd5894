#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/OpenPlayback.h"
#include "support/TestMain.h"

#include "editor/PreviewPane.h"
#include "playback/BackdropWindow.h"
#include "widgets/FocusRing.h"

#include <QAccessible>
#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>
#include <QSlider>

using namespace EditorFixture;

class KeyUrlSink : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The main window without a mouse: Tab order with a visible focus, Enter and Space on the
// picture buttons, the Edit menu on the playlist, names for screen readers, the empty list's
// words.
class TestKeyboard : public QObject {
    Q_OBJECT

    QTemporaryDir mDir;
    KeyUrlSink mSink;

    static QWidget* control(MainWindow* w, const QString& name) {
        return w->findChild<QWidget*>(name);
    }
    static QAction* item(MenuItem which) { return windows().menu().Item(which); }
    static MainWindow* activeMainWindow() {
        MainWindow* w = openMainWindow();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            qWarning("the main window did not become active");
        return w;
    }
    // Pixels of `image` inside `area` that are not `background`.
    static int inkIn(const QImage& image, const QRect& area, QRgb background) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += image.pixel(x, y) != background;
        return ink;
    }

private slots:
    void initTestCase() {
        FileTypes::Register();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &mSink, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    void init() {
        freshPrefs();
        mSink.urls.clear();
    }
    void cleanup() {
        if (BackdropWindow* b = OpenPlayback())
            b->close();
        closeAll();
    }

    // Tab visits every visible control once, top to bottom and left to right, and comes back to
    // the first; each shows that it has the focus and stops showing it when the focus moves on.
    void tabOrderWithVisibleFocus() {
        prefs().Set(PrefKey::Playlist, movieRow(movieFile(mDir, "a.mp4")).join('\t'));
        MainWindow* w = activeMainWindow();
        w->Document()->SelectRow(0);                // the volume slider shows with a movie row
        QTRY_VERIFY(w->segmentsList()->hasFocus()); // where the keyboard starts
        const QStringList expected = {"AddEducationButton",
                                      "AddMarketingButton",
                                      "AddFileButton",
                                      "MyCloudPlaylistsButton",
                                      "AddCloudPlaylistButton",
                                      "newPlayButton",
                                      "SegmentsList",
                                      "HelpCenterLabel",
                                      "PreviewBox",
                                      "VolumeSlider"};
        control(w, expected.first())->setFocus(Qt::TabFocusReason);
        QStringList visited;
        QWidget* previous = nullptr;
        QImage previousFocused;
        for (int step = 0; step <= expected.size(); ++step) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QVERIFY2(focus->hasFocus(), qPrintable(focus->objectName()));
            if (previous) // its look without the focus differs from its look with it
                QVERIFY2(previous->grab().toImage() != previousFocused,
                         qPrintable(previous->objectName() + " shows no focus"));
            if (step == expected.size()) {
                QCOMPARE(focus->objectName(), expected.first()); // round again
                break;
            }
            visited << focus->objectName();
            previous = focus;
            previousFocused = focus->grab().toImage();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }

    // The ring is the focus colour at the picture button's edge, and only while focused.
    void pictureButtonsDrawTheRing() {
        MainWindow* w = activeMainWindow();
        for (const char* name : {"AddEducationButton", "newPlayButton", "HelpCenterLabel"}) {
            QWidget* button = control(w, name);
            const QPoint edge(0, button->height() / 2);
            button->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasFocus());
            QCOMPARE(button->grab().toImage().pixelColor(edge), FocusRing::Colour);
            w->segmentsList()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(!button->hasFocus());
            QVERIFY(button->grab().toImage().pixelColor(edge) != FocusRing::Colour);
        }
    }

    // A mouse user's clicks on the buttons leave the keyboard in the playlist.
    void clicksLeaveTheKeyboardInThePlaylist() {
        AlertCapture capture;
        FileDialog::PushAnswer(QString()); // Add File: cancelled
        MainWindow* w = activeMainWindow();
        QTRY_VERIFY(w->segmentsList()->hasFocus());
        for (const char* name : {"HelpCenterLabel", "PreviewBox", "AddFileButton"}) {
            QTest::mouseClick(control(w, name), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            QVERIFY2(w->segmentsList()->hasFocus(), name);
        }
    }

    // Enter, Return and Space press a picture button as a click does.
    void keysPressPictureButtons_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("Help Center, Return") << "HelpCenterLabel" << int(Qt::Key_Return);
        QTest::newRow("Help Center, Space") << "HelpCenterLabel" << int(Qt::Key_Space);
        QTest::newRow("Add File, keypad Enter") << "AddFileButton" << int(Qt::Key_Enter);
        QTest::newRow("Play, Space") << "newPlayButton" << int(Qt::Key_Space);
        QTest::newRow("Help Center, letter does nothing") << "HelpCenterLabel" << int(Qt::Key_H);
    }
    void keysPressPictureButtons() {
        QFETCH(QString, button);
        QFETCH(int, key);
        AlertCapture capture;
        prefs().Set(PrefKey::Playlist, movieRow(movieFile(mDir, "a.mp4")).join('\t'));
        MainWindow* w = activeMainWindow();
        w->Document()->SelectRow(0);
        QVERIFY(w->previewPane()->VolumeLabel()->isVisible());
        const int asked = FileDialog::AskedCount();
        FileDialog::PushAnswer(QString()); // Add File: cancelled
        QWidget* target = control(w, button);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        const bool press = key != Qt::Key_H;
        QCOMPARE(mSink.urls, press && button == "HelpCenterLabel" ? QList<QUrl>{AppMenu::HelpPage()}
                                                                  : QList<QUrl>{});
        QCOMPARE(FileDialog::AskedCount() - asked, button == "AddFileButton" ? 1 : 0);
        if (button == "newPlayButton") {
            QVERIFY(OpenPlayback() && OpenPlayback()->isVisible());
            // The caption goes with its slider.
            QVERIFY(!w->previewPane()->VolumeSlider()->isVisible());
            QVERIFY(!w->previewPane()->VolumeLabel()->isVisible());
        }
    }

    // Delete and Select All follow the playlist's rows while the main window is active.
    void editMenuFollowsThePlaylist() {
        AlertCapture capture;
        MainWindow* w = activeMainWindow();
        w->segmentsList()->setFocus();
        QTRY_VERIFY(w->segmentsList()->hasFocus());
        const auto state = [] {
            return QList<bool>{item(MenuItem::EditClear)->isEnabled(),
                               item(MenuItem::EditSelectAll)->isEnabled()};
        };
        QCOMPARE(state(), (QList<bool>{false, false})); // empty
        const QString a = realMovie(mDir, "a.mp4"), b = realMovie(mDir, "b.mp4");
        w->segmentsList()->DropObject({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
        QTRY_COMPARE_WITH_TIMEOUT(w->Document()->RowCount(), 2, 30000);
        w->Document()->SelectNone();
        QCOMPARE(state(), (QList<bool>{false, true})); // rows, none selected
        w->Document()->SelectRow(1);
        QCOMPARE(state(), (QList<bool>{true, true}));

        item(MenuItem::EditClear)->trigger();
        QCOMPARE(w->Document()->Playlist()->RowCount(), 1);
        QCOMPARE(state(), (QList<bool>{false, true}));
        item(MenuItem::EditSelectAll)->trigger();
        QCOMPARE(w->Document()->SelectedRows(), QList<int>{0});
        QCOMPARE(state(), (QList<bool>{true, true}));
        QVERIFY(capture.alerts().isEmpty());

        // Another window active: the items leave the playlist alone.
        QWidget other;
        auto* field = new QLineEdit(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(state(), (QList<bool>{false, false}));
        item(MenuItem::EditClear)->trigger();
        QCOMPARE(w->Document()->Playlist()->RowCount(), 1);
    }

    // What screen readers say for each control, and what its tooltip tells a mouse user.
    void accessibleNames_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toolTip");
        QTest::newRow("education") << "AddEducationButton"
                                   << "Add patient education video" << true;
        QTest::newRow("promotion") << "AddMarketingButton"
                                   << "Add promotion" << true;
        QTest::newRow("own videos") << "AddFileButton"
                                    << "Add your own videos" << true;
        QTest::newRow("my playlists") << "MyCloudPlaylistsButton"
                                      << "My cloud playlists" << true;
        QTest::newRow("ready-made") << "AddCloudPlaylistButton"
                                    << "Ready-made loops" << true;
        QTest::newRow("youtube") << "AddYouTubeButton"
                                 << "Add YouTube video" << true;
        QTest::newRow("play") << "newPlayButton"
                              << "Play" << true;
        QTest::newRow("help") << "HelpCenterLabel"
                              << "Help Center" << true;
        QTest::newRow("list") << "SegmentsList"
                              << "Playlist" << false;
        QTest::newRow("preview") << "PreviewBox"
                                 << "Preview" << true;
        QTest::newRow("volume") << "VolumeSlider"
                                << "Volume" << false;
        QTest::newRow("update") << "UpdateButton"
                                << "Download update" << false;
    }
    void accessibleNames() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(bool, toolTip);
        MainWindow* w = activeMainWindow();
        QWidget* widget = this->control(w, control);
        QVERIFY(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), name);
        if (toolTip)
            QVERIFY(!widget->toolTip().isEmpty());
    }

    // The empty list says where to start; the words go with the first row and come back with
    // the last one deleted.
    void emptyListSaysWhatToDo() {
        MainWindow* w = activeMainWindow();
        QWidget* viewport = w->segmentsList()->viewport();
        const auto middleInk = [viewport] {
            const QImage image = viewport->grab().toImage();
            // Inside the focus ring's margin: only the words count.
            const QRect middle(8, viewport->height() / 3, viewport->width() - 16,
                               viewport->height() / 3);
            return inkIn(image, middle, image.pixel(middle.left(), middle.top()));
        };
        QVERIFY(w->segmentsList()->ShowsEmptyText());
        QVERIFY(middleInk() > 100);
        w->segmentsList()->DropObject({QUrl::fromLocalFile(realMovie(mDir, "a.mp4"))});
        QTRY_VERIFY_WITH_TIMEOUT(!w->segmentsList()->ShowsEmptyText(), 30000);
        QCOMPARE(middleInk(), 0);
        w->Document()->SelectRow(0);
        QTest::keyClick(w->segmentsList(), Qt::Key_Delete);
        QCOMPARE(w->Document()->Playlist()->RowCount(), 0);
        QVERIFY(middleInk() > 100);
    }
};

REELMONT_TEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
