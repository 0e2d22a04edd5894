#pragma once

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;
class QMainWindow;
class QMenuBar;
class QSize;
class QWidget;

// The program's one menu bar: File, Edit and Help. One set of actions lives for the whole
// program; each window that shows a menu bar builds its bar from them:
//   AppMenu::InstallOn(mainWindow)             for a QMainWindow
//   layout->setMenuBar(AppMenu::MenuBarFor(w)) for any other window
// The four playlist items of the File menu are enabled only while the window registered with
// SetPlaylistWindow is the active window; the Edit items follow the focused text field.
class AppMenu : public QObject {
    Q_OBJECT
public:
    // The shared menu, created on first use (owned by the application when nothing owns it yet).
    static AppMenu* instance();
    // Creates the shared menu owned by `owner` (the program's root object), unless it exists.
    static void CreateFor(QObject* owner);

    static void InstallOn(QMainWindow* window);
    static QMenuBar* MenuBarFor(QWidget* window);
    // For a window whose controls sit at fixed places: moves them into a "Content" area of
    // `designed` size below a menu bar, and fixes the window's size to hold both.
    static QWidget* AddMenuBarAbove(QWidget* window, const QSize& designed);

    // An item by its name ("FileImportPlaylist", "FileStartPlaylist", "AboutZUNOTV", ...).
    QAction* Item(const QString& name) const;

    // The window that handles the playlist items (the main window).
    void SetPlaylistWindow(QWidget* window);
    void UpdateEnabling();

    static QString AboutText();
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
    void AboutZUNOTV_Action();
    void HelpOnlineSupport_Action();
    void HelpZUNOFacebook_Action();
    void HelpZUNOTwitter_Action();
    void HelpZUNOInstagram_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppMenu(QObject* parent);
    QAction* add(const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    QMenuBar* build(QWidget* parent);
    void editCommand(const QString& name);

    QHash<QString, QAction*> mItems;
    QPointer<QWidget> mPlaylistWindow;
};
