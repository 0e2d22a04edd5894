#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <array>
#include <functional>

class QAbstractItemView;
class QAction;
class QMainWindow;
class QMenuBar;
class QSize;
class QUndoStack;
class QWidget;

// Every item of the menu bar, written once: its enumerator and its object name (the same text),
// then its caption.
#define REELMONT_MENU_ITEMS(ITEM)                                                                  \
    ITEM(FileImportPlaylist, "Import Playlist...")                                                 \
    ITEM(FileExportPlaylist, "Export Playlist...")                                                 \
    ITEM(FileStartPlaylist, "Start My Playlist Automatically")                                     \
    ITEM(FileOpeningHours, "Opening Hours\u2026")                                                  \
    ITEM(FileSignOut, "Sign Out")                                                                  \
    ITEM(FileQuit, "&Quit")                                                                        \
    ITEM(EditUndo, "&Undo")                                                                        \
    ITEM(EditRedo, "&Redo")                                                                        \
    ITEM(EditCut, "Cu&t")                                                                          \
    ITEM(EditCopy, "&Copy")                                                                        \
    ITEM(EditPaste, "&Paste")                                                                      \
    ITEM(EditClear, "&Delete")                                                                     \
    ITEM(EditSelectAll, "Select &All")                                                             \
    ITEM(HelpOnlineSupport, "Reelmont Support")                                                    \
    ITEM(HelpZUNOFacebook, "Brenlow Facebook")                                                     \
    ITEM(HelpZUNOTwitter, "Brenlow Twitter")                                                       \
    ITEM(HelpZUNOInstagram, "Brenlow Instagram")                                                   \
    ITEM(HelpShowLogFolder, "Show Log Folder")                                                     \
    ITEM(HelpCopyDiagnostics, "Copy Diagnostics")                                                  \
    ITEM(AboutZUNOTV, "About Reelmont")

enum class MenuItem {
#define REELMONT_MENU_ITEM_ENUMERATOR(item, caption) item,
    REELMONT_MENU_ITEMS(REELMONT_MENU_ITEM_ENUMERATOR)
#undef REELMONT_MENU_ITEM_ENUMERATOR
};

// The program's one menu bar: File, Edit and Help. One set of actions lives for the whole
// program; each window that shows a menu bar builds its bar from them:
//   menu.InstallOn(mainWindow)             for a QMainWindow
//   layout->setMenuBar(menu.MenuBarFor(w)) for any other window
// The File items the playlist window handles are enabled only while the window registered with
// SetPlaylistWindow is the active window; the Edit items follow the focused text field, and
// outside a text field, while that window is active, Undo and Redo follow the playlist's history
// and Delete and Select All the playlist's rows.
// The program's root object makes the one menu (it needs the QApplication) and hands it to the
// windows that show it.
class AppMenu : public QObject {
    Q_OBJECT
public:
    explicit AppMenu(QObject* parent = nullptr);

    void InstallOn(QMainWindow* window);
    QMenuBar* MenuBarFor(QWidget* window);
    // For a window whose controls sit at fixed places: moves them into a "Content" area of
    // `designed` size below a menu bar, and fixes the window's size to hold both.
    QWidget* AddMenuBarAbove(QWidget* window, const QSize& designed);

    // Never null: every item exists for the menu's life.
    QAction* Item(MenuItem item) const;

    // The window that handles the playlist items (the main window).
    void SetPlaylistWindow(QWidget* window);
    // The playlist's history, which Undo and Redo step through in the playlist window.
    void SetUndoStack(QUndoStack* stack);
    // The playlist's rows, which Delete (through `deleteRows`) and Select All act on in the
    // playlist window.
    void SetPlaylistView(QAbstractItemView* view, std::function<void()> deleteRows);
    void UpdateEnabling();
    // What Help > Copy Diagnostics puts on the clipboard, made when it is chosen; the program's
    // root object knows the whole program.
    void SetDiagnostics(std::function<QString()> diagnostics);

    static QString AboutText();
    // Where the log is and how to read it (Help > Show Log Folder).
    static QString LogPlaceText();
    static QUrl HelpPage();
    static QUrl FacebookPage();
    static QUrl TwitterPage();
    static QUrl InstagramPage();

signals:
    // The program is about to end: windows that keep state store it now, shown or not (the
    // main window is hidden during playback).
    void Quitting();

public slots:
    // Stores what the windows keep, closes them and ends the event loop.
    void Quit();
    void OnAboutZUNOTV();
    void OnHelpOnlineSupport();
    void OnHelpZUNOFacebook();
    void OnHelpZUNOTwitter();
    void OnHelpZUNOInstagram();
    void OnHelpShowLogFolder();
    void OnHelpCopyDiagnostics();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* build(QWidget* parent);
    void editCommand(MenuItem item);
    // The playlist's history when Undo and Redo act on it now, else null.
    QUndoStack* playlistHistory() const;
    // The playlist's rows when Delete and Select All act on them now, else null.
    QAbstractItemView* playlistRows() const;

    static constexpr int ItemCount = 0
#define REELMONT_MENU_ITEM_COUNT(item, caption) +1
        REELMONT_MENU_ITEMS(REELMONT_MENU_ITEM_COUNT)
#undef REELMONT_MENU_ITEM_COUNT
        ;
    std::array<QAction*, ItemCount> mItems{};
    QPointer<QWidget> mPlaylistWindow;
    QPointer<QUndoStack> mUndoStack;
    QPointer<QAbstractItemView> mPlaylistView;
    std::function<void()> mDeleteRows;
    std::function<QString()> mDiagnostics;
};
