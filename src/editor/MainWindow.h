#pragma once

#include "account/WindowContext.h"
#include "editor/MainWindowHost.h"
#include "playback/OpeningRules.h"
#include "widgets/PictureCanvas.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>

class AddPlaylistItemButton;
class BackdropWindow;
class ContentAhead;
class DisplayPower;
class FollowLine;
struct MainLayout;
class PlaylistFollower;
struct FollowedPlaylist;
class OfflineLabel;
class OpeningHoursDialog;
class OpeningHoursLabel;
class OpeningSchedule;
class PlaylistDocument;
class PreviewPane;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class SegmentsList;

// The playlist editor: add buttons on the left, the playlist in the middle, the preview pane on
// the right, and the play button that hands over to the playback window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `context`'s service reaches the choosers, the players and the update check; the opener
    // keeps it for the window's life.
    explicit MainWindow(const WindowContext& context);
    ~MainWindow() override;
    // The program that opened the window: handed-over documents and the update page. A document
    // that waits already is opened on the next turn of the event loop, later ones as they come.
    void SetHost(MainWindowHost* host);
    PlaylistDocument* Document() const { return mDocument; }
    SegmentsList* segmentsList() const { return mSegmentsList; }
    PreviewPane* previewPane() const { return mPreviewPane; }
    // The cloud playlist this screen follows, if any, and the line that shows it.
    PlaylistFollower* Follower() const { return mFollower; }
    FollowLine* followLine() const { return mFollowLine; }

    // The area the design and the stored frame refer to (the window below its menu bar).
    QWidget* Content() const { return mBackground; }

    // Launchers of the add buttons.
    void AddEducation();
    void AddInfo();
    void AddYouTube();
    void AddGreeting();
    void AddCloudPlaylist();
    void AddFile();
    void MyCloudPlaylists();

    void LogOut();
    // The playback window this one opened is up.
    bool IsPlaying() const;
    // Closes that playback window (it shows this window again as it ends).
    void ClosePlayback();
    // The playback window while it is up; null otherwise.
    QWidget* PlaybackWindow() const;
    void ResizeLayout();
    // Asks the service whether a newer build exists; shows the update corner when it does.
    void CheckForUpdate();

    // How the program ends after signing out; tests replace it to stay alive.
    static void SetQuitFunction(std::function<void()> quit);

    // When the practice is open. Automatic playback keeps to it: outside the hours it shows only
    // black, and the opening starts the programme (from its first row) by itself; a programme
    // started by hand plays on until Escape.
    OpeningSchedule* Schedule() const { return mSchedule; }

signals:
    // Automatic playback is held back on a black screen outside the opening hours: the display
    // may be put to sleep (true) until the programme starts or the main window comes back
    // (false).
    void DisplaySleepWanted(bool sleep);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Open();
    void OnPlayButtonMouseDown();
    void OnAutoplayTimer();
    // A chooser, the cloud manager, a dialog or an alert of this window is open.
    bool SomethingOpen() const;
    void OnLogoMouseDown(Qt::KeyboardModifiers modifiers);
    void OnHelpCenterLabelMouseDown();
    void OnUpdateButton();
    void UpdateFound(const QString& url);
    void OnFileToOpenChanged();
    void OnFileStartPlaylist(bool checked);
    void OnFileOpeningHours();
    // Stores the frame and the playlist in the preferences.
    void StoreState();
    // `automatic`: by automatic playback or an opening, not by the play button.
    void ShowPlayback(bool automatic);
    void OnScheduleOpened();
    void OnScheduleClosed();
    void OnSchedulePrepareDue();
    void SetShowing(OpeningRules::Showing showing);
    void OnDisplaySleepWanted(bool sleep);
    // The column of quiet status lines (hours, a followed playlist) under the volume.
    void PlaceStatusColumn(const MainLayout& l);
    // The playback window has closed; `problems` are shown in a non-modal notice.
    void PlaybackEnded(const QStringList& problems);
    // The cloud manager's follow button: its playlist is loaded and followed.
    void OnFollowChosen(const FollowedPlaylist& playlist);
    // The followed playlist changed and its videos are in: it replaces the rows, and playback
    // takes it at the next change of segment.
    void OnFollowContentArrived(const QString& content);
    // A person changed the rows while following: asked once whether to stop.
    void OnPlaylistEdited();

    WindowContext mContext;
    PictureCanvas* mBackground;
    PlaylistDocument* mDocument;
    SegmentsList* mSegmentsList;
    PreviewPane* mPreviewPane;
    PictureCanvas* mNewPlayButton;
    PictureCanvas* mPreviewLabel;
    PictureCanvas* mHelpCenterLabel;
    QLabel* mVersionLabel;
    OfflineLabel* mOfflineLabel = nullptr;
    PictureCanvas* mUpdateIcon;
    QLabel* mUpdateLabel;
    QPushButton* mUpdateButton;
    QTimer* mAutoplayTimer;
    QTimer* mCheckForUpdatesTimer;
    // The playback window this window opened, until it reports its end.
    QPointer<BackdropWindow> mPlayback;
    // What went wrong while playback was up, for the notice when it ends.
    QStringList mPlaybackProblems;
    QPointer<QMessageBox> mPlaybackNotice;
    QPointer<OpeningHoursDialog> mOpeningHoursDialog;
    QPointer<MainWindowHost> mHost;
    OpeningSchedule* mSchedule = nullptr;
    QWidget* mStatusColumn = nullptr;
    OpeningHoursLabel* mHoursLabel = nullptr;
    // What the playback window shows, for the opening hours' rules.
    OpeningRules::Showing mShowing = OpeningRules::Showing::Nothing;
    // The service videos brought in ahead of an opening.
    ContentAhead* mContentAhead = nullptr;
    DisplayPower* mDisplayPower = nullptr;
    PlaylistFollower* mFollower;
    FollowLine* mFollowLine;
    // The follower's own change of the rows is no person's edit.
    bool mApplyingFollow = false;
    bool mFollowEditAsked = false;
};
