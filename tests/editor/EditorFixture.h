#pragma once

#include "app/App.h"
#include "base/FileTypes.h"
#include "base/Prefs.h"
#include "editor/MainWindow.h"
#include "editor/SegmentsList.h"
#include "playlist/MovieFiles.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/Clips.h"
#include "support/OpenWindow.h"
#include "support/TestPrefs.h"
#include "support/TestWindows.h"
#include "widgets/AppMenu.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// Helpers shared by the editor tests: a fresh preference store, a main window that cannot end
// the test process, and rows of every kind.
namespace EditorFixture {

// The test program's store, emptied, its file removed, and loaded as the program loads it.
inline Prefs& freshPrefs() {
    Prefs& prefs = TestPrefs::Fresh();
    QFile::remove(Prefs::FolderFor(QStringLiteral("Reelmont")) + QStringLiteral("/Reelmont.prefs"));
    prefs.Load();
    return prefs;
}

// The store the editor's windows read and write.
inline Prefs& prefs() {
    return TestPrefs::Store();
}

// An empty file with a movie name: enough for the list, which never opens it.
inline QString movieFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

// A real movie under `name`: what Add File and a drop take in (they check with the player).
inline QString realMovie(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    // Over an empty stand-in of the same name that another test case made.
    QFile::remove(path);
    if (!QFile::copy(Clips::Make(1.0, 320, 180), path))
        qFatal("no clip for %s", qPrintable(path));
    return path;
}

inline QStringList movieRow(const QString& path) {
    return {QStringLiteral("0"), MovieFiles::SourceFor(path), QString(), QFileInfo(path).fileName(),
            QStringLiteral("100")};
}

// One row of every kind (the movie file exists), tab-joined as the preference holds them.
inline QString everyKind(const QString& moviePath) {
    const QStringList rows = {
        movieRow(moviePath).join(QLatin1Char('\t')),
        QStringLiteral("1\tbrushing-basics-en\t\tBrushing Basics\t80"),
        QStringLiteral("2\tdQw4w9WgXcQ\t\tOur Practice Tour\t100"),
        QStringLiteral("3\twinter-greeting\t\tSeason's Greetings\t100"),
        QStringLiteral(
            "3\twhitening-offer\t\tWhitening Special\t100\t2\t70\t8\t22\t#FFFFFF\t#1E3B48"
            "\tWIFI:T:WPA;S:Guest;P:smile123;;"),
        movieRow(QStringLiteral("/nowhere/Moved Away.mp4")).join(QLatin1Char('\t')),
    };
    return rows.join(QLatin1Char('\n'));
}

// What the editor's windows are handed: the settings file of the test's HOME (none: the
// defaults) and the test program's store. Nothing here reaches the service.
inline ServiceContext& context() {
    static ServiceContext c = ServiceContext::FromSettingsFile(TestPrefs::Store());
    return c;
}

// The authenticator and menu bar the editor's windows are handed, for the whole test program
// (never deleted: the menu's actions must not outlive the application).
inline TestWindows& windows() {
    static TestWindows* w = new TestWindows(context());
    return *w;
}

// `host`: the application object of the test, if it made one.
inline MainWindow* openMainWindow(MainWindowHost* host = nullptr) {
    MainWindow::SetQuitFunction([] {});
    MainWindow* w = OpenWindow<MainWindow>();
    if (!w)
        w = new MainWindow(windows().context());
    w->SetHost(host);
    return w;
}

inline void closeAll() {
    if (MainWindow* w = OpenWindow<MainWindow>()) {
        w->close();
        QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr);
    }
}
} // namespace EditorFixture
