#pragma once

#include "base/FileTypes.h"
#include "base/Prefs.h"
#include "choosers/ChooseUserPlaylistWindow.h"
#include "editor/MainWindow.h"
#include "editor/SegmentsList.h"
#include "net/HttpConnection.h"
#include "net/ServiceRequest.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "support/AlertCapture.h"
#include "support/DemoService.h"
#include "support/OpenWindow.h"
#include "support/TestWindows.h"
#include "widgets/ProgressWheel.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

// The cloud playlist windows against the service stand-in: a signed-in demo account (user 17),
// the main window with a given playlist, and the manager opened by its launcher.
namespace CloudFixture {

// These must match the window's alert wording character for character, because captured alerts are
// compared against them as whole strings.
inline const QString kPractices =
    QStringLiteral("Could not get list of practices from Brenlow server. Please check your "
                   "Internet connection and try again.");
inline const QString kPlaylists =
    QStringLiteral("Could not get list of playlists for this practice from Brenlow server. Please "
                   "check your Internet connection and try again.");
inline const QString kUpdate = QStringLiteral(
    "Could not update selected playlist. Please check your Internet connection and try again.");
inline const QString kDelete = QStringLiteral(
    "Could not delete selected playlist. Please check your Internet connection and try again.");
inline const QString kSave = QStringLiteral(
    "Could not save new playlist for this practice from Brenlow server. Please check your "
    "Internet connection and try again.");
inline const QString kRename = QStringLiteral(
    "Could not rename the selected playlist for this practice from Brenlow server. Please check "
    "your Internet connection and try again.");

// Two rows of the main playlist, as playlist text.
inline QString twoRows() {
    // Each row has twelve tab-separated cells, eleven tabs each; empty cells are kept as adjacent
    // tabs. The last row has no trailing newline.
    return QStringLiteral(
        "1\tgum-disease-health\t\tGum Disease and Your Health\t100\t\t\t\t\t\t\t\n"
        "3\tsmile-club\t\tJoin Our Smile Club\t80\t1\t0.78\t0.08\t0.16\t#FFFFFF"
        "\t#0E6E55\thttps://example.com/club");
}

// Returns null when the control is missing, but first logs its name, so a renamed control shows in
// the output rather than only as a crash on the null.
template <typename T> T* child(QWidget* window, const char* name) {
    T* found = window->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no control %s", name);
    return found;
}

class Fixture {
public:
    DemoService service;
    TestWindows windows{service.context()};
    // Made in begin and dropped in end, so alerts never carry from one case into the next;
    // alertTexts needs begin to have run.
    std::unique_ptr<AlertCapture> alerts;
    QString token;

    bool start() {
        // File types are registered before any window is made.
        FileTypes::Register();
        if (!service.start(QDir::homePath()))
            return false;
        return true;
    }

    // A fresh stand-in store and sign-in (a reset forgets the tokens), fresh preferences.
    bool begin() {
        // The refresh token is not needed by these tests.
        QString refresh;
        if (!service.reset() || !service.signIn(&token, &refresh))
            return false;
        alerts = std::make_unique<AlertCapture>();
        Prefs& prefs = TestPrefs::Fresh();
        // The preferences file is removed and then loaded: the load finds nothing, but a store
        // that has been loaded can later be saved.
        QFile::remove(Prefs::FolderFor(QStringLiteral("Reelmont")) +
                      QStringLiteral("/Reelmont.prefs"));
        prefs.Load();
        prefs.Set(PrefKey::AccessToken, token);
        prefs.Set(PrefKey::UserId, QStringLiteral("17"));
        // Replaced with a function that does nothing, so closing the main window in end runs no
        // quit.
        MainWindow::SetQuitFunction([] {});
        // Cleared last, so the reset and sign-in requests stay out of the counts the tests take.
        return service.clearLog();
    }

    void end() {
        if (MainWindow* w = OpenWindow<MainWindow>())
            w->close();
        // Closing may finish later, so this waits until no main window is open.
        QTRY_VERIFY(OpenWindow<MainWindow>() == nullptr);
        // Dropped only once the window is gone, so alerts raised while closing are still captured.
        alerts.reset();
    }

    QStringList alertTexts() const { return alerts->alerts(); }

    // The main window with `playlist` as its playlist.
    MainWindow* mainWindow(const QString& playlist) {
        // Set before a window is made; an already open main window is returned unchanged and keeps
        // its own playlist.
        TestPrefs::Store().Set(PrefKey::Playlist, playlist);
        return mainWindow();
    }
    MainWindow* mainWindow() {
        if (MainWindow* open = OpenWindow<MainWindow>())
            return open;
        // Not deleted here: end closes it.
        return new MainWindow(windows.context());
    }
    PlaylistDocument* mainList() { return mainWindow()->Document(); }

    // Opens the manager through the main window's launcher.
    ChooseUserPlaylistWindow* openManager(const QString& playlist = twoRows()) {
        MainWindow* main = mainWindow(playlist);
        main->MyCloudPlaylists();
        // Null if the launcher opened no manager; the first one found is returned.
        return main->findChild<ChooseUserPlaylistWindow*>();
    }

    // The stand-in's stored playlists of a practice, read from its data file (asking it would
    // add to the request log the tests count).
    QJsonArray stored(int practice) {
        // A missing or unreadable data file gives an empty array.
        QFile file(service.dataDir() + QStringLiteral("/cloud-playlists.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QJsonArray found;
        const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
        // A playlist with no practice member reads as practice 0.
        for (const QJsonValue& v : all.value(QStringLiteral("playlists")).toArray())
            if (v.toObject().value(QStringLiteral("practice")).toInt() == practice)
                found.append(v);
        return found;
    }
    QJsonObject storedById(int practice, int id) {
        for (const QJsonValue& v : stored(practice))
            if (v.toObject().value(QStringLiteral("id")).toInt() == id)
                return v.toObject();
        // An empty object means no playlist of that practice has that id.
        return {};
    }

    // How many times a practice's playlists were asked for.
    int listRequests() {
        int n = 0;
        for (const QString& path :
             service.requestedPaths(QStringLiteral("/api/user-playlist/practice/")))
            n += path.contains(QLatin1String("/practices/")) ? 0 : 1;
        return n;
    }

    // Logged requests with this method whose path starts with `prefix`.
    QJsonArray logged(const QString& method, const QString& prefix) {
        QJsonArray found;
        for (const QJsonValue& v : service.requestLog()) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("method")).toString() == method &&
                o.value(QStringLiteral("path")).toString().startsWith(prefix))
                found.append(o);
        }
        return found;
    }
};

// Views of the manager's controls.
struct Manager {
    // Becomes null once the window is deleted, so ready and loading then return false; the control
    // getters do not check it.
    QPointer<ChooseUserPlaylistWindow> w;
    explicit Manager(ChooseUserPlaylistWindow* window) : w(window) {}
    // Object names as the window sets them; a missing control gives null plus a logged warning.
    QComboBox* popup() const { return child<QComboBox>(w, "PopupMenu1"); }
    QTableView* list() const { return child<QTableView>(w, "Listbox1"); }
    QTableView* contents() const { return child<QTableView>(w, "Listbox2"); }
    ProgressWheel* wheel() const { return child<ProgressWheel>(w, "ProgressWheel1"); }
    QPushButton* done() const { return child<QPushButton>(w, "PushButton1"); }
    QPushButton* load() const { return child<QPushButton>(w, "PushButton2"); }
    QPushButton* update() const { return child<QPushButton>(w, "PushButton3"); }
    QPushButton* create() const { return child<QPushButton>(w, "PushButton4"); }
    HttpConnection* connection(const char* name) const { return child<HttpConnection>(w, name); }

    int rows() const { return list()->model()->rowCount(); }
    QString cell(int row, int column) const {
        return list()->model()->index(row, column).data().toString();
    }
    QStringList names() const {
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << cell(r, ChooseUserPlaylistWindow::NameColumn);
        return out;
    }
    QStringList titles() const {
        QStringList out;
        for (int r = 0; r < contents()->model()->rowCount(); ++r)
            out << contents()->model()->index(r, Segment::Title).data().toString();
        return out;
    }
    int selectedRow() const {
        const QModelIndexList s = list()->selectionModel()->selectedRows();
        // -1 when nothing is selected; otherwise the row of the first selected index.
        return s.isEmpty() ? -1 : s.first().row();
    }
    // Ready: the list answered and the window is usable again.
    bool ready() const {
        // Needs the list and popup enabled and the wheel hidden; Load is not checked, because its
        // state can depend on the selection.
        return w && list()->isEnabled() && popup()->isEnabled() && wheel()->isHidden();
    }
    // Loading: list empty and disabled, popup and Load disabled, wheel showing.
    bool loading() const {
        // Every condition must hold together; a list that has rows, even while disabled, does not
        // count as loading.
        return w && rows() == 0 && !list()->isEnabled() && !popup()->isEnabled() &&
               !load()->isEnabled() && !wheel()->isHidden();
    }
    void select(int row) const { list()->selectRow(row); }
};

} // namespace CloudFixture
