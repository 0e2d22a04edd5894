#pragma once

#include "base/Prefs.h"
#include "editor/MainWindow.h"
#include "editor/SegmentsList.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestWindows.h"

#include <QDir>
#include <QPointer>
#include <QtTest>

// The main window signed in to the stand-in, and the choosers its launchers open.
namespace ChooserFixture {

inline bool startService(DemoService& service) {
    if (!service.start(QDir::homePath()))
        return false;
    TestPrefs::Fresh();
    return true;
}

// A fresh stand-in state, a signed-in token in the preferences, an empty log.
inline bool signIn(DemoService& service, QString* access) {
    QString refresh;
    if (!service.reset() || !service.signIn(access, &refresh))
        return false;
    TestPrefs::Store().Set(PrefKey::AccessToken, *access);
    return service.clearLog();
}

// The authenticator and menu bar the main window is handed, over the one stand-in of the test
// program; never deleted (the menu's actions must not outlive the application).
inline TestWindows& windows(DemoService& service) {
    static DemoService* const first = &service;
    static TestWindows* const windows = new TestWindows(service.context());
    if (&service != first)
        qFatal("ChooserFixture serves one stand-in per test program");
    return *windows;
}

inline MainWindow* mainWindow(DemoService& service, const QString& playlist = {}) {
    MainWindow::SetQuitFunction([] {});
    MainWindow* main = OpenWindow<MainWindow>();
    if (!main)
        main = new MainWindow(windows(service).context());
    main->Document()->Playlist()->LoadPlaylistText(playlist);
    main->Document()->SelectNone();
    main->show();
    return main;
}

// Calls a launcher of the main window and returns the sheet it opened.
template <typename W> W* launch(void (MainWindow::*launcher)()) {
    MainWindow* main = OpenWindow<MainWindow>();
    (main->*launcher)();
    W* sheet = nullptr;
    for (W* candidate : main->findChildren<W*>())
        if (candidate->isVisible())
            sheet = candidate;
    return sheet;
}

inline QList<QStringList> rows() {
    QList<QStringList> out;
    const PlaylistModel* model = OpenWindow<MainWindow>()->Document()->Playlist();
    for (int row = 0; row < model->RowCount(); ++row)
        out << model->Row(row);
    return out;
}

// A row as the list holds it: twelve cells.
inline QStringList padded(QStringList cells) {
    while (cells.size() < Segment::ColumnCount)
        cells << QString();
    return cells;
}

} // namespace ChooserFixture
