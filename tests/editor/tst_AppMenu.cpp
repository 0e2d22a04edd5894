/*
 * Checks the one menu bar that every editor window shares. It covers the layout on a main window
 * and on a plain widget, and items that are enabled by the active window and the focused field. It
 * also covers the autoplay check mark, Quit saving the main window's state, the About text and the
 * Help links. Items are found by object name under the shared TestWindows menu. Each case starts
 * from fresh preferences and ends with the playback and main windows closed. Help links reach a
 * LinkSink in place of the system browser.
 */
#include "EditorFixture.h"
#include "support/AlertCapture.h"
#include "support/OpenPlayback.h"
#include "support/OpenWindow.h"
#include "support/TestMain.h"

#include "playback/BackdropWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

using namespace EditorFixture;

// Records each URL handed to its `open` slot. initTestCase registers it by that slot name as the
// https handler, so QDesktopServices calls it instead of opening a browser.
class LinkSink : public QObject {
    Q_OBJECT
public:
    // URLs in the order they arrived. The sink lives for the whole test program, so helpLinks
    // clears it before triggering.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The shared menu bar: its items, their enabling, the autoplay check mark, About and Help.
class TestAppMenu : public QObject {
    Q_OBJECT

    LinkSink mSink;

    // Turns each action into one string: "-" for a separator, otherwise its text with "
    // [shortcut]" appended when it has one, as in "&Quit [Ctrl+Q]".
    static QStringList describe(QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + (a->shortcut().isEmpty()
                                                        ? QString()
                                                        : " [" + a->shortcut().toString() + "]"));
        return out;
    }
    static QAction* item(const char* name) {
        // The items are the menu's children, named as the enumerators.
        return windows().menu().findChild<QAction*>(QLatin1String(name));
    }
    // Returns true only when all five File items are enabled. A mixed state (some on, some off)
    // logs a warning and returns false, so the callers' checks fail either way.
    static bool playlistItemsEnabled() {
        bool all = true, any = false;
        for (const char* n : {"FileImportPlaylist", "FileExportPlaylist", "FileStartPlaylist",
                              "FileOpeningHours", "FileSignOut"}) {
            all = all && item(n)->isEnabled();
            any = any || item(n)->isEnabled();
        }
        if (all != any)
            qWarning("the main window's File items disagree");
        return all;
    }

private slots:
    void initTestCase() {
        FileTypes::Register();
        QDesktopServices::setUrlHandler("https", &mSink, "open");
    }
    void init() { freshPrefs(); }
    // Playback is closed before the main window, so the next case opens with neither window left
    // over from this one.
    void cleanup() {
        if (BackdropWindow* b = OpenPlayback())
            b->close();
        closeAll();
    }

    void menusOnAnyWindow() {
        QMainWindow main;
        windows().menu().InstallOn(&main);
        QWidget plain;
        auto* layout = new QVBoxLayout(&plain);
        layout->setMenuBar(windows().menu().MenuBarFor(&plain));
        // Both kinds of bar must show the same three menus with the same items, whether installed
        // on a QMainWindow or set as a layout's menu bar.
        for (QMenuBar* bar : {main.menuBar(), plain.findChild<QMenuBar*>()}) {
            QVERIFY(bar);
            const QList<QMenu*> menus = bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
            QCOMPARE(menus.size(), 3);
            QCOMPARE(menus[0]->title(), "&File");
            QCOMPARE(describe(menus[0]), (QStringList{"Import Playlist...", "Export Playlist...",
                                                      "-", "Start My Playlist Automatically",
                                                      QString::fromUtf8("Opening Hours\u2026"), "-",
                                                      "Sign Out", "-", "&Quit [Ctrl+Q]"}));
            QCOMPARE(menus[1]->title(), "&Edit");
            QCOMPARE(describe(menus[1]),
                     (QStringList{"&Undo [Ctrl+Z]", "&Redo [Ctrl+Shift+Z]", "-", "Cu&t [Ctrl+X]",
                                  "&Copy [Ctrl+C]", "&Paste [Ctrl+V]", "&Delete", "-",
                                  "Select &All [Ctrl+A]"}));
            QCOMPARE(menus[2]->title(), "Help");
            QCOMPARE(describe(menus[2]),
                     (QStringList{"Reelmont Support", "-", "Brenlow Facebook", "Brenlow Twitter",
                                  "Brenlow Instagram", "-", "Show Log Folder", "Copy Diagnostics",
                                  "-", "About Reelmont"}));
        }
        // One set of items serves every bar.
        QCOMPARE(main.menuBar()->actions().first()->menu()->actions().first(),
                 plain.findChild<QMenuBar*>()->actions().first()->menu()->actions().first());
    }

    void playlistItemsFollowTheActiveWindow() {
        QWidget other;
        // The returned bar is not needed: the call only gives this plain window the shared menu,
        // so it can be the active window without a main window.
        windows().menu().MenuBarFor(&other);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!playlistItemsEnabled()); // no main window

        MainWindow* w = openMainWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Polls, since the File items are enabled only after the activation has been handled.
        QTRY_VERIFY(playlistItemsEnabled());

        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!playlistItemsEnabled());
        // About, Support and Quit stay enabled whatever window is active.
        QVERIFY(item("AboutZUNOTV")->isEnabled());
        QVERIFY(item("HelpOnlineSupport")->isEnabled());
        QVERIFY(item("FileQuit")->isEnabled());
    }

    void editItemsFollowTheFocusedField() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit("hello", &window);
        auto* readOnly = new QLineEdit("fixed", &window);
        readOnly->setReadOnly(true);
        layout->addWidget(field);
        layout->addWidget(readOnly);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QGuiApplication::clipboard()->setText("pasted");
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // UpdateEnabling is called before each check, so the states read are the ones the menu
        // would show on opening.
        windows().menu().UpdateEnabling();
        QVERIFY(item("EditPaste")->isEnabled());
        // Nothing selected, nothing typed: Delete, Cut, Copy and Undo have nothing to act on.
        field->setCursorPosition(0);
        windows().menu().UpdateEnabling(); // as the menu does when it opens
        for (const char* name : {"EditClear", "EditCut", "EditCopy", "EditUndo"})
            QVERIFY2(!item(name)->isEnabled(), name);
        QVERIFY(item("EditSelectAll")->isEnabled());
        item("EditClear")->trigger();
        QCOMPARE(field->text(), QString("hello")); // not the next character
        // On "hello", selecting one character from position 1 selects "e"; Delete then leaves
        // "hlo", and Undo brings back "hello".
        field->setSelection(1, 2);
        windows().menu().UpdateEnabling();
        for (const char* name : {"EditClear", "EditCut", "EditCopy"})
            QVERIFY2(item(name)->isEnabled(), name);
        item("EditClear")->trigger();
        QCOMPARE(field->text(), QString("hlo"));
        windows().menu().UpdateEnabling();
        QVERIFY(item("EditUndo")->isEnabled());
        item("EditUndo")->trigger();
        QCOMPARE(field->text(), QString("hello"));

        readOnly->setFocus();
        readOnly->selectAll();
        // Paste turns off for a read-only field without an explicit update, so this is polled.
        // Copy still works on the selection, but Cut and Delete, which change the text, do not.
        QTRY_VERIFY(!item("EditPaste")->isEnabled());
        windows().menu().UpdateEnabling();
        QVERIFY(item("EditCopy")->isEnabled());
        QVERIFY(!item("EditCut")->isEnabled());
        QVERIFY(!item("EditClear")->isEnabled());

        // A password field never gives its text away.
        field->setEchoMode(QLineEdit::Password);
        field->setFocus();
        field->selectAll();
        // With echo mode Password and all text selected, Delete stays available because it removes
        // the text without exposing it.
        windows().menu().UpdateEnabling();
        QVERIFY(!item("EditCopy")->isEnabled());
        QVERIFY(!item("EditCut")->isEnabled());
        QVERIFY(item("EditClear")->isEnabled());
    }

    // Each trigger flips the check mark and writes the matching true or false to the Autoplay
    // preference.
    void autoplayCheckMark() {
        MainWindow* w = openMainWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(item("FileStartPlaylist")->isEnabled());
        QVERIFY(!item("FileStartPlaylist")->isChecked());
        item("FileStartPlaylist")->trigger();
        QVERIFY(item("FileStartPlaylist")->isChecked());
        QCOMPARE(prefs().Get(PrefKey::Autoplay), QVariant(true));
        item("FileStartPlaylist")->trigger();
        QVERIFY(!item("FileStartPlaylist")->isChecked());
        QCOMPARE(prefs().Get(PrefKey::Autoplay), QVariant(false));
    }

    // Quit closes the windows first, so the main window stores its frame and playlist.
    void quitClosesTheWindows() {
        // A stored one-row playlist gives the main window something to save when Quit closes it.
        prefs().Set(PrefKey::Playlist, "1\ta\t\tA\t100");
        MainWindow* w = openMainWindow();
        w->show();
        QVERIFY(item("FileQuit")->isEnabled());
        QCOMPARE(item("FileQuit")->shortcutContext(), Qt::ApplicationShortcut);
        item("FileQuit")->trigger(); // no event loop runs, so only the closing is seen
        QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr);
        // Only a close that stores the frame writes the width, so a stored value shows the window
        // was closed, not just destroyed.
        QCOMPARE(prefs().Get(PrefKey::WinWidth).toInt(), 1200);
    }

    // Ctrl+Q pressed in a window without the menu bar: under an application-modal dialog and in
    // the playback window (the main window is hidden then, and still stores its state).
    void quitKeyFromEveryWindow_data() {
        QTest::addColumn<bool>("playing");
        QTest::newRow("modal dialog") << false;
        QTest::newRow("playback") << true;
    }
    void quitKeyFromEveryWindow() {
        QFETCH(bool, playing);
        // One stored row plus the row added below should give two saved lines, joined by a single
        // newline.
        prefs().Set(PrefKey::Playlist, "7\tx\t\tnothing to play\t100");
        MainWindow* w = openMainWindow();
        w->setGeometry(60, 70, 1220, w->height());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Document()->Playlist()->AddSegment({"1", "b", "", "B", "100"});
        // QPointer because the dialog deletes itself on close, so `target` may be null after
        // Ctrl+Q.
        QPointer<QWidget> target;
        if (playing) {
            // Starting playback hides the main window and opens the playback window that receives
            // the key.
            QTest::mouseClick(w->findChild<QWidget*>("newPlayButton"), Qt::LeftButton, {},
                              QPoint(5, 5));
            QVERIFY(!w->isVisible());
            target = OpenPlayback();
            QVERIFY(target && target->isVisible());
        } else {
            auto* dialog = new QDialog(w);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowModality(Qt::ApplicationModal);
            new QLineEdit(dialog);
            dialog->show();
            target = dialog;
        }
        target->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(target));
        // Before Quit no left edge is stored, so the values checked afterwards can only come from
        // the closing Quit triggered.
        QVERIFY(!prefs().Get(PrefKey::WinLeft).isValid());

        QTest::keyClick(target.data(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!target || !target->isVisible());
        QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr || !OpenWindow<MainWindow>()->isVisible());
        Prefs& p = prefs();
        QCOMPARE(p.Get(PrefKey::WinLeft).toInt(), 60);
        QCOMPARE(p.Get(PrefKey::WinTop).toInt(), 70);
        QCOMPARE(p.Get(PrefKey::WinWidth).toInt(), 1220);
        // One newline means both rows were saved, including the one added after the window opened.
        QCOMPARE(p.Get(PrefKey::Playlist).toString().count('\n'), 1);
    }

    void aboutBox() {
        AlertCapture capture;
        item("AboutZUNOTV")->trigger();
        QCOMPARE(capture.alerts().size(), 1);
        // Only the first line of the alert, the name and version, is compared.
        QCOMPARE(capture.alerts().first().section('\n', 0, 0), "Reelmont version 2.2.0 build 300");
    }

    // The four Help items must open their pages in menu order, each through the https handler
    // registered in initTestCase.
    void helpLinks() {
        mSink.urls.clear();
        for (const char* n :
             {"HelpOnlineSupport", "HelpZUNOFacebook", "HelpZUNOTwitter", "HelpZUNOInstagram"})
            item(n)->trigger();
        QCOMPARE(mSink.urls, (QList<QUrl>{AppMenu::HelpPage(), AppMenu::FacebookPage(),
                                          AppMenu::TwitterPage(), AppMenu::InstagramPage()}));
        for (const QUrl& u : mSink.urls)
            QCOMPARE(u.scheme(), "https");
    }
};

REELMONT_TEST_MAIN(TestAppMenu)
#include "tst_AppMenu.moc"
