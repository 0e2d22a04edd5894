#include "editor/MainWindow.h"

#include "account/UserAuthenticator.h"
#include "base/FileTypes.h"
#include "base/OutsideText.h"
#include "base/ServiceContext.h"
#include "base/SystemLog.h"
#include "base/UserPaths.h"
#include "base/Version.h"
#include "choosers/ChooseEducationWindow.h"
#include "choosers/ChooseGreetingWindow.h"
#include "choosers/ChooseMarketingWindow.h"
#include "choosers/ChoosePlaylistWindow.h"
#include "choosers/ChooseUserPlaylistWindow.h"
#include "choosers/ChooseYouTubeWindow.h"
#include "choosers/PlaylistFollower.h"
#include "editor/AddPlaylistItemButton.h"
#include "editor/FollowLine.h"
#include "editor/MainLayout.h"
#include "editor/MovieFileIntake.h"
#include "editor/OfflineLabel.h"
#include "editor/OpeningHoursDialog.h"
#include "editor/OpeningHoursLabel.h"
#include "editor/PreviewPane.h"
#include "editor/SegmentsList.h"
#include "net/CheckForUpdates.h"
#include "playback/BackdropWindow.h"
#include "playback/ContentAhead.h"
#include "playback/ContentCache.h"
#include "playback/DisplayPower.h"
#include "playback/OpeningSchedule.h"
#include "playback/ServiceVideoContainer.h"
#include "playlist/MovieFiles.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "widgets/AppMenu.h"
#include "widgets/CentreWindow.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/PictureCanvas.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

namespace {
std::function<void()>& quitFunction() {
    static std::function<void()> quit = [] { QCoreApplication::quit(); };
    return quit;
}

// How often automatic playback looks again while a window of this one is open.
constexpr int kAutoplayRetryMs = 250;
} // namespace

void MainWindow::SetQuitFunction(std::function<void()> quit) {
    quitFunction() = std::move(quit);
}

MainWindow::MainWindow(const WindowContext& context)
    : mContext(context),
      mBackground(new PictureCanvas(QStringLiteral("Canvas4"), QStringLiteral("bluebg"), this,
                                    PictureCanvas::Fit::Stretch)),
      mDocument(nullptr), mSegmentsList(nullptr), mPreviewPane(nullptr),
      mAutoplayTimer(new QTimer(this)), mCheckForUpdatesTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Reelmont"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    mContext.menu.InstallOn(this);
    mContext.menu.SetPlaylistWindow(this);

    // Until the background picture exists the window still shows its colour.
    mBackground->setAutoFillBackground(true);
    QPalette bg = mBackground->palette();
    bg.setColor(QPalette::Window, QColor(0x1D, 0x4E, 0x6B));
    mBackground->setPalette(bg);
    mBackground->setMinimumSize(MainLayout::DesignWidth, MainLayout::DesignHeight);
    setCentralWidget(mBackground);
    QWidget* canvas = mBackground;

    auto* logo =
        new PictureCanvas(QStringLiteral("Canvas1"), QStringLiteral("BrenlowLogo"), canvas);
    logo->setGeometry(21, 20, 212, 36);
    connect(logo, &PictureCanvas::MouseDown, this, &MainWindow::OnLogoMouseDown);
    (new PictureCanvas(QStringLiteral("Canvas2"), QStringLiteral("CreateYourOwn"), canvas))
        ->setGeometry(22, 89, 169, 58);

    struct ButtonDef {
        const char* name;
        int top;
        const char* icon;
        const char* words; // what the picture says, for screen readers
        const char* toolTip;
        void (MainWindow::*launch)();
    };
    const ButtonDef buttons[] = {
        {"AddEducationButton", 159, "AddPatientEducation", "Add patient education video",
         "Choose patient education videos to add to the playlist", &MainWindow::AddEducation},
        {"AddMarketingButton", 199, "AddPromotion", "Add promotion",
         "Choose a promotion slide for your practice to add to the playlist", &MainWindow::AddInfo},
        {"AddFileButton", 239, "AddYourOwnVideos", "Add your own videos",
         "Add movie files from this computer to the playlist", &MainWindow::AddFile},
        {"MyCloudPlaylistsButton", 279, "MyCloudPlaylists", "My cloud playlists",
         "Save this playlist to your account or load one saved before",
         &MainWindow::MyCloudPlaylists},
        {"AddCloudPlaylistButton", 319, "ReadyMadeLoops", "Ready-made loops",
         "Replace the playlist with a ready-made loop", &MainWindow::AddCloudPlaylist},
        {"AddYouTubeButton", 364, "AddYouTubeVideo", "Add YouTube video",
         "Add a YouTube video to the playlist", &MainWindow::AddYouTube},
    };
    for (const ButtonDef& def : buttons) {
        auto* button =
            new AddPlaylistItemButton(QLatin1String(def.name), QLatin1String(def.icon),
                                      QLatin1String(def.words), QLatin1String(def.toolTip), canvas);
        button->setGeometry(22, def.top, 223, 39);
        connect(button, &AddPlaylistItemButton::MouseDown, this, def.launch);
    }
    // YouTube links reach the playlist only inside loaded playlists.
    QWidget* youTube = canvas->findChild<QWidget*>(QStringLiteral("AddYouTubeButton"));
    youTube->hide();
    youTube->setEnabled(false);

    (new PictureCanvas(QStringLiteral("Canvas3"), QStringLiteral("yourplaylist"), canvas))
        ->setGeometry(267, 10, 189, 30);
    mNewPlayButton =
        new PictureCanvas(QStringLiteral("newPlayButton"), QStringLiteral("newplaybutton"), canvas);
    mNewPlayButton->setGeometry(496, 11, 147, 28);
    mNewPlayButton->setCursor(Qt::PointingHandCursor);
    mNewPlayButton->MakeButton(QStringLiteral("Play"),
                               QStringLiteral("Play the playlist full screen (Escape stops it)"));
    connect(mNewPlayButton, &PictureCanvas::MouseDown, this, &MainWindow::OnPlayButtonMouseDown);

    mDocument = new PlaylistDocument(mContext.service.prefs, this);
    mSegmentsList = new SegmentsList(mDocument, canvas);
    mSegmentsList->setGeometry(267, 44, 376, 536);
    mSegmentsList->setAccessibleName(QStringLiteral("Playlist"));
    // The keyboard starts in the playlist, so arrows and Delete act on rows at once.
    mSegmentsList->setFocus();

    mPreviewLabel =
        new PictureCanvas(QStringLiteral("PreviewLabel"), QStringLiteral("previewvideo"), canvas);
    mPreviewLabel->setGeometry(655, 11, 169, 30);
    mHelpCenterLabel =
        new PictureCanvas(QStringLiteral("HelpCenterLabel"), QStringLiteral("helpcenter"), canvas);
    mHelpCenterLabel->setGeometry(1037, 11, 142, 30);
    mHelpCenterLabel->setCursor(Qt::PointingHandCursor);
    mHelpCenterLabel->MakeButton(QStringLiteral("Help Center"),
                                 QStringLiteral("Open the Reelmont help pages in the browser"));
    connect(mHelpCenterLabel, &PictureCanvas::MouseDown, this,
            &MainWindow::OnHelpCenterLabelMouseDown);

    mPreviewPane = new PreviewPane(mContext.service, mDocument, canvas);
    mPreviewPane->setGeometry(854, 44, 325, 182);
    connect(mDocument, &PlaylistDocument::SelectionChanged, mPreviewPane,
            &PreviewPane::SegmentSelected);

    mVersionLabel = new QLabel(Version::Text(), canvas);
    mVersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    mVersionLabel->setGeometry(18, 578, 180, 20);
    mVersionLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 170);"));

    // Shown only while the sign-in could not be checked (the service unreachable).
    mOfflineLabel = new OfflineLabel(&mContext.authenticator, canvas);
    mOfflineLabel->setGeometry(16, 436, 234, 2 * OfflineLabel::LineHeight + 4);

    mSchedule = new OpeningSchedule(mContext.service.clock, mContext.service.prefs,
                                    OpeningSchedule::CheckIntervalMs(), this);
    connect(mSchedule, &OpeningSchedule::Opened, this, &MainWindow::OnScheduleOpened);
    connect(mSchedule, &OpeningSchedule::Closed, this, &MainWindow::OnScheduleClosed);
    connect(mSchedule, &OpeningSchedule::PrepareDue, this, &MainWindow::OnSchedulePrepareDue);
    mContentAhead = new ContentAhead(mContext.service, this);
    // The display (and, when asked for, the TV over HDMI-CEC) sleeps while a black window stands
    // in for the programme outside the hours, and wakes when anything is shown again.
    mDisplayPower = new DisplayPower(mContext.service.prefs.Get(PrefKey::TvCec).toBool(), this);
    connect(this, &MainWindow::DisplaySleepWanted, this, &MainWindow::OnDisplaySleepWanted);
    // The quiet status lines sit in a column under the volume; a hidden line takes no room there.
    mStatusColumn = new QWidget(canvas);
    mStatusColumn->setObjectName(QStringLiteral("StatusColumn"));
    auto* statusLayout = new QVBoxLayout(mStatusColumn);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(10);
    // Hidden while no hours are set.
    mHoursLabel = new OpeningHoursLabel(mSchedule, mStatusColumn);
    mHoursLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    statusLayout->addWidget(mHoursLabel);

    // The update corner stays hidden until the service reports a newer build.
    mUpdateIcon =
        new PictureCanvas(QStringLiteral("UpdateIcon"), QStringLiteral("warningImage"), canvas);
    mUpdateIcon->setGeometry(16, 488, 32, 32);
    mUpdateIcon->hide();
    mUpdateLabel = new QLabel(QStringLiteral("A new Reelmont update is available!"), canvas);
    mUpdateLabel->setObjectName(QStringLiteral("UpdateLabel"));
    mUpdateLabel->setGeometry(16, 521, 234, 20);
    mUpdateLabel->setStyleSheet(QStringLiteral("color: white;"));
    mUpdateLabel->hide();
    mUpdateButton = new QPushButton(QStringLiteral("Download"), canvas);
    mUpdateButton->setObjectName(QStringLiteral("UpdateButton"));
    mUpdateButton->setGeometry(16, 547, 100, 21);
    mUpdateButton->setAutoDefault(false);
    mUpdateButton->setAccessibleName(QStringLiteral("Download update"));
    mUpdateButton->hide();
    connect(mUpdateButton, &QPushButton::clicked, this, &MainWindow::OnUpdateButton);

    // Nothing is asked of the service unless a person chose a playlist to follow.
    mFollower = new PlaylistFollower(mContext.service, PlaylistFollower::BaseIntervalMs(), this);
    mFollowLine = new FollowLine(mFollower, mStatusColumn);
    mFollowLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    statusLayout->addWidget(mFollowLine);
    statusLayout->addStretch();
    PlaceStatusColumn(MainLayout::Compute(1200, 600));
    connect(mFollower, &PlaylistFollower::ContentArrived, this,
            &MainWindow::OnFollowContentArrived);
    connect(mDocument->UndoStack(), &QUndoStack::indexChanged, this, &MainWindow::OnPlaylistEdited);
    mFollower->Resume();

    mCheckForUpdatesTimer->setObjectName(QStringLiteral("CheckForUpdatesTimer"));
    mCheckForUpdatesTimer->setInterval(3600000);
    connect(mCheckForUpdatesTimer, &QTimer::timeout, this, &MainWindow::CheckForUpdate);
    mCheckForUpdatesTimer->start();

    mAutoplayTimer->setObjectName(QStringLiteral("AutoplayTimer"));
    mAutoplayTimer->setSingleShot(true);
    mAutoplayTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    mAutoplayTimer->setInterval(1000);
    connect(mAutoplayTimer, &QTimer::timeout, this, &MainWindow::OnAutoplayTimer);

    AppMenu* menu = &mContext.menu;
    menu->SetUndoStack(mDocument->UndoStack());
    menu->SetPlaylistView(mSegmentsList, [this] { mSegmentsList->DeleteSelectedRows(); });
    connect(menu->Item(MenuItem::FileImportPlaylist), &QAction::triggered, mDocument,
            &PlaylistDocument::ImportPlaylist);
    connect(menu->Item(MenuItem::FileExportPlaylist), &QAction::triggered, mDocument,
            &PlaylistDocument::ExportPlaylist);
    connect(menu->Item(MenuItem::FileStartPlaylist), &QAction::triggered, this,
            &MainWindow::OnFileStartPlaylist);
    connect(menu->Item(MenuItem::FileOpeningHours), &QAction::triggered, this,
            &MainWindow::OnFileOpeningHours);
    connect(menu->Item(MenuItem::FileSignOut), &QAction::triggered, this, &MainWindow::LogOut);
    // Closing all windows skips hidden ones, and this one hides during playback.
    connect(menu, &AppMenu::Quitting, this, &MainWindow::StoreState);

    Open();
}

MainWindow::~MainWindow() {
    // The undo stack is cleared as the window's children go, after this part of the window is
    // gone; its last index change must not reach OnPlaylistEdited then.
    disconnect(mDocument->UndoStack(), nullptr, this, nullptr);
}

void MainWindow::Open() {
    const int menuHeight = menuBar()->sizeHint().height();
    setMinimumSize(MainLayout::DesignWidth, MainLayout::DesignHeight + menuHeight);

    QRect frame(0, 0, MainLayout::DesignWidth, MainLayout::DesignHeight);
    bool any = false;
    const auto apply = [&](PrefKey key, auto set) {
        const QVariant v = mContext.service.prefs.Get(key);
        if (v.isNull())
            return;
        any = true;
        set(int(qBound(qint64(-1000000), v.toLongLong(), qint64(1000000))));
    };
    apply(PrefKey::WinTop, [&](int v) { frame.moveTop(v); });
    apply(PrefKey::WinLeft, [&](int v) { frame.moveLeft(v); });
    apply(PrefKey::WinWidth, [&](int v) { frame.setWidth(v); });
    apply(PrefKey::WinHeight, [&](int v) { frame.setHeight(v); });
    // Where the windowing system places windows itself, it also centres this one.
    const bool placed = ProgramPlacesWindows();
    if (!any && placed) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        frame.moveTop((screen.height() - frame.height()) / 2);
        frame.moveLeft((screen.width() - frame.width()) / 2);
    }
    frame.setWidth(qMax(frame.width(), int(MainLayout::DesignWidth)));
    frame.setHeight(qMax(frame.height(), int(MainLayout::DesignHeight)));
    if (placed)
        setGeometry(frame.left(), frame.top(), frame.width(), frame.height() + menuHeight);
    else
        resize(frame.width(), frame.height() + menuHeight);
    ResizeLayout();

    const bool autoplay = mContext.service.prefs.Get(PrefKey::Autoplay).toBool();
    mContext.menu.Item(MenuItem::FileStartPlaylist)->setChecked(autoplay);
    if (autoplay)
        mAutoplayTimer->start();
    CheckForUpdate();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResizeLayout();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The hours may just have been changed in a dialog of this window: the line follows at once.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && mSchedule)
        mSchedule->Check();
}

void MainWindow::ResizeLayout() {
    // The central widget follows the window only after the layout ran; use the window's width.
    const int width = geometry().width();
    const int height = geometry().height() - menuBar()->sizeHint().height();
    const MainLayout l = MainLayout::Compute(width, height);
    mSegmentsList->setGeometry(l.SegmentsList);
    mPreviewPane->setGeometry(l.PreviewBox);
    mHelpCenterLabel->setGeometry(l.HelpCenterLabel);
    mPreviewPane->VolumeLabel()->setGeometry(l.newVolumeLabel);
    mPreviewPane->VolumeSlider()->setGeometry(l.VolumeSlider);
    mNewPlayButton->setGeometry(l.newPlayButton);
    mPreviewLabel->setGeometry(l.PreviewLabel);
    mPreviewPane->PlayButtonImage()->setGeometry(
        l.PlayButtonImage.translated(-l.PreviewBox.topLeft()));
    mVersionLabel->setGeometry(l.VersionLabel);
    mUpdateIcon->setGeometry(l.UpdateIcon);
    mUpdateLabel->setGeometry(l.UpdateLabel);
    mOfflineLabel->setGeometry(l.UpdateLabel.left(), l.UpdateIcon.top() - 52, l.UpdateLabel.width(),
                               2 * OfflineLabel::LineHeight + 4);
    mUpdateButton->setGeometry(l.UpdateButton);
    PlaceStatusColumn(l);
    mPreviewPane->ClosePlayers();
}

void MainWindow::PlaceStatusColumn(const MainLayout& l) {
    const int top = l.VolumeSlider.bottom() + 24;
    mStatusColumn->setGeometry(l.PreviewBox.left(), top, l.PreviewBox.width(),
                               std::max(0, l.VersionLabel.top() - top));
}

void MainWindow::StoreState() {
    Prefs& prefs = mContext.service.prefs;
    const QRect g = geometry();
    // A position the windowing system chose reads (0, 0): it was never ours to keep.
    if (ProgramPlacesWindows()) {
        prefs.Set(PrefKey::WinTop, g.top());
        prefs.Set(PrefKey::WinLeft, g.left());
    }
    prefs.Set(PrefKey::WinWidth, g.width());
    prefs.Set(PrefKey::WinHeight, g.height() - menuBar()->sizeHint().height());
    mDocument->Store();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    StoreState();
    mPreviewPane->ClosePlayers();
    QMainWindow::closeEvent(event);
}

void MainWindow::ShowPlayback(bool automatic) {
    using OpeningRules::Showing;
    const Showing showing =
        automatic ? OpeningRules::AutomaticStart(mSchedule->IsOpen()) : Showing::ByHand;
    const bool heldBack = showing == Showing::Black;
    if (!heldBack)
        mContentAhead->Stop();
    // One playback window at a time; a closed one is never played again. One held back until the
    // opening, or an automatic programme at the closing, is replaced by a fresh window (which
    // starts at the first row) and closes behind it.
    const QPointer<BackdropWindow> replaced = mPlayback;
    mPlayback = new BackdropWindow(mContext.service, mContext.authenticator);
    connect(mPlayback, &BackdropWindow::PlaybackEnded, this, &MainWindow::PlaybackEnded);
    // Each window carries its own menu bar here; the main window's is the one in use.
    if (QWidget* bar = menuWidget())
        bar->setVisible(false);
    // The playback window first, so the program never runs without a visible window.
    // Full screen where this window is: the practice puts it on the waiting-room screen.
    if (heldBack)
        mPlayback->PlayBlack(screen());
    else {
        mPlayback->Play(mDocument->Playlist(), screen());
        mFollower->SetWide(ContentCache::IsWide(mPlayback->width()));
    }
    if (replaced) {
        disconnect(replaced, &BackdropWindow::PlaybackEnded, this, &MainWindow::PlaybackEnded);
        // What it could not play is told when this window comes back.
        connect(replaced, &BackdropWindow::PlaybackEnded, this,
                [this](const QStringList& problems) {
                    for (const QString& problem : problems)
                        mPlaybackProblems << OutsideText::Shown(problem);
                });
        replaced->close();
    }
    hide();
    SetShowing(showing);
}

void MainWindow::OnScheduleOpened() {
    // At once, so within a check of the opening.
    if (OpeningRules::AtOpening(mShowing, mContext.service.prefs.Get(PrefKey::Autoplay).toBool()) ==
        OpeningRules::Act::StartProgramme)
        OnAutoplayTimer();
}

void MainWindow::OnScheduleClosed() {
    if (OpeningRules::AtClosing(mShowing) == OpeningRules::Act::ShowBlack)
        ShowPlayback(true);
}

void MainWindow::OnSchedulePrepareDue() {
    // The programme will start by itself: its service videos come in now, so the first minutes
    // after the opening never wait for them.
    if (!OpeningRules::PrepareBeforeOpening(mShowing,
                                            mContext.service.prefs.Get(PrefKey::Autoplay).toBool()))
        return;
    mContentAhead->Start(*mDocument->Playlist(), ServiceVideoContainer::ContentFolder(),
                         ContentCache::IsWide(screen()->geometry().width()));
}

void MainWindow::OnDisplaySleepWanted(bool sleep) {
    // The TV setting may have changed in the hours dialog since the last request.
    mDisplayPower->SetUseCec(mContext.service.prefs.Get(PrefKey::TvCec).toBool());
    if (sleep)
        mDisplayPower->Sleep();
    else
        mDisplayPower->Wake();
}

void MainWindow::SetShowing(OpeningRules::Showing showing) {
    const bool sleep = OpeningRules::DisplaySleeps(showing);
    const bool changed = sleep != OpeningRules::DisplaySleeps(mShowing);
    mShowing = showing;
    if (changed)
        emit DisplaySleepWanted(sleep);
}

bool MainWindow::IsPlaying() const {
    return mPlayback && mPlayback->isVisible();
}

QWidget* MainWindow::PlaybackWindow() const {
    return IsPlaying() ? mPlayback.data() : nullptr;
}

void MainWindow::ClosePlayback() {
    if (mPlayback)
        mPlayback->close();
}

void MainWindow::PlaybackEnded(const QStringList& problems) {
    mPlayback = nullptr;
    SetShowing(OpeningRules::Showing::Nothing);
    if (QWidget* bar = menuWidget())
        bar->setVisible(true);
    show();
    for (const QString& problem : problems)
        mPlaybackProblems << OutsideText::Shown(problem);
    if (mPlaybackProblems.isEmpty())
        return;
    // Non-modal: nobody may be there to answer it, and nothing waits for it.
    if (!mPlaybackNotice) {
        mPlaybackNotice = new QMessageBox(QMessageBox::Information, QStringLiteral("Reelmont"),
                                          QString(), QMessageBox::Ok, this);
        mPlaybackNotice->setObjectName(QStringLiteral("PlaybackNotice"));
        mPlaybackNotice->setTextFormat(Qt::PlainText);
        mPlaybackNotice->setWindowModality(Qt::NonModal);
        connect(mPlaybackNotice, &QDialog::finished, mPlaybackNotice, &QObject::deleteLater);
    }
    mPlaybackNotice->setText(
        QStringLiteral("Some videos could not be played or downloaded. Reelmont will try them "
                       "again.\n\n") +
        mPlaybackProblems.join(u'\n'));
    mPlaybackProblems.clear();
    mPlaybackNotice->show();
}

void MainWindow::OnPlayButtonMouseDown() {
    const auto play = [this] {
        mPreviewPane->VolumeLabel()->hide();
        mPreviewPane->VolumeSlider()->hide();
        mPreviewPane->ClosePlayers();
        mDocument->SelectNone();
        ShowPlayback(false);
    };
    const int missing = MovieFiles::CountMissing(*mDocument->Playlist());
    if (missing == 0) {
        play();
        return;
    }
    // Playback starts once the alert is answered: nothing stays open over it.
    MessageBox::Alert(
        missing == 1
            ? QStringLiteral("Reelmont cannot find 1 video file in your playlist. They may have "
                             "been moved, renamed, or deleted. Missing videos are marked in red.")
            : QStringLiteral("Reelmont cannot find ") + QString::number(missing) +
                  QStringLiteral(" video files in your playlist. They may have been moved, "
                                 "renamed, or deleted. Missing videos are marked in red."),
        this, this, play);
}

bool MainWindow::SomethingOpen() const {
    if (QApplication::activeModalWidget())
        return true;
    for (const QDialog* dialog : findChildren<QDialog*>())
        if (dialog->isVisible() && dialog != mPlaybackNotice)
            return true;
    return false;
}

void MainWindow::OnAutoplayTimer() {
    // Playback would run under an open chooser or dialog, whose OK could replace the rows it
    // plays: wait until everything of this window is closed.
    if (SomethingOpen()) {
        mAutoplayTimer->start(kAutoplayRetryMs);
        return;
    }
    if (!OpeningRules::AutomaticStartDue(mShowing, mSchedule->IsOpen()))
        return;
    ShowPlayback(true);
}

void MainWindow::OnLogoMouseDown(Qt::KeyboardModifiers modifiers) {
    if (!(modifiers & Qt::AltModifier) || !(modifiers & Qt::ShiftModifier))
        return;
    const QString folder = UserPaths::DataFolder();
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::OnHelpCenterLabelMouseDown() {
    QDesktopServices::openUrl(AppMenu::HelpPage());
}

void MainWindow::CheckForUpdate() {
    auto* check = new CheckForUpdates(mContext.service, this);
    connect(check, &CheckForUpdates::UpdateAvailable, this, &MainWindow::UpdateFound);
    check->Start();
}

void MainWindow::UpdateFound(const QString& url) {
    if (mHost)
        mHost->SetUpdateURL(url);
    // Once shown, the corner stays: later checks only replace the address.
    mUpdateIcon->show();
    mUpdateLabel->show();
    mUpdateButton->show();
}

void MainWindow::OnUpdateButton() {
    if (mHost)
        QDesktopServices::openUrl(QUrl(mHost->updateURL()));
}

void MainWindow::OnFileStartPlaylist(bool checked) {
    // The item has already flipped its check mark; the preference follows it.
    mContext.service.prefs.Set(PrefKey::Autoplay, checked);
}

void MainWindow::OnFileOpeningHours() {
    if (mOpeningHoursDialog) {
        mOpeningHoursDialog->activateWindow();
        return;
    }
    mOpeningHoursDialog = new OpeningHoursDialog(mContext.service.prefs, this);
    mOpeningHoursDialog->open();
}

void MainWindow::LogOut() {
    const auto quit = [this] {
        close();
        quitFunction()();
    };
    const Outcome<void> saved = mContext.authenticator.LogOut();
    if (saved) {
        quit();
        return;
    }
    SystemLog::error(QStringLiteral("Could not save preferences. ") + saved.Error());
    MessageBox::AlertWithReason(QStringLiteral("Could not save preferences."), saved.Error(), this,
                                this, quit);
}

// The choosers open as sheets (window-modal) of this window, a fresh one for each opening; they
// see only the playlist and are discarded when they close.
void MainWindow::AddEducation() {
    (new ChooseEducationWindow(mContext.service, mDocument, this))->Show();
}
void MainWindow::AddInfo() {
    (new ChooseMarketingWindow(mContext.service, mDocument, this))->Show();
}
void MainWindow::AddYouTube() {
    ChooseYouTubeWindow::Open(mContext.service, mDocument, this);
}
void MainWindow::AddGreeting() {
    (new ChooseGreetingWindow(mContext.service, mDocument, this))->Show();
}
void MainWindow::AddCloudPlaylist() {
    (new ChoosePlaylistWindow(mContext.service, mDocument, this))->Show();
}
void MainWindow::MyCloudPlaylists() {
    // Application-modal on its own (not a sheet); a fresh manager for every visit.
    auto* manager = new ChooseUserPlaylistWindow(mContext.service, mDocument, this);
    connect(manager, &ChooseUserPlaylistWindow::FollowChosen, this, &MainWindow::OnFollowChosen);
    manager->show();
}

void MainWindow::OnFollowChosen(const FollowedPlaylist& playlist) {
    // Loading the playlist to follow is the person's own choice, no edit to ask about.
    mApplyingFollow = true;
    mDocument->ReplacePlaylist(playlist.content);
    mApplyingFollow = false;
    mFollowEditAsked = false;
    mFollower->Follow(playlist);
}

void MainWindow::OnFollowContentArrived(const QString& content) {
    mApplyingFollow = true;
    mDocument->ReplacePlaylist(content);
    mApplyingFollow = false;
    if (mPlayback)
        mPlayback->PlaylistReplaced();
}

void MainWindow::OnPlaylistEdited() {
    // A document handed over during playback is no reason to open anything over it.
    if (mApplyingFollow || mFollowEditAsked || !mFollower->IsFollowing() || mPlayback)
        return;
    mFollowEditAsked = true;
    const QString name = OutsideText::Shown(mFollower->Followed().name);
    MessageBox::Ask(
        {QStringLiteral("Stop following \u201c") + name + QStringLiteral("\u201d?"),
         QStringLiteral("This screen follows the cloud playlist \u201c") + name +
             QStringLiteral("\u201d. Its next change on the service will replace your changes "
                            "here. Stop following it to keep them."),
         QStringLiteral("Stop Following"), QStringLiteral("Keep Following"), QString(),
         MessageBox::Icon::Question},
        this, this, [this](MessageBox::Answer answer) {
            if (answer == MessageBox::Action)
                mFollower->Stop();
        });
}

void MainWindow::AddFile() {
    // Several at once; each is checked before it becomes a row.
    FileDialog::GetOpenFiles(
        this, QStringLiteral("Add videos"), FileTypes::All(), UserPaths::MoviesFolder(), this,
        [this](const QStringList& paths) { mSegmentsList->Intake()->Add(paths); });
}

void MainWindow::SetHost(MainWindowHost* host) {
    if (mHost == host)
        return;
    if (mHost)
        disconnect(mHost, nullptr, this, nullptr);
    mHost = host;
    if (!host)
        return;
    // Queued: a document handed over while another still waits replaces it, and the one that
    // waits when the window opens is read once the window is up.
    connect(host, &MainWindowHost::FileToOpenChanged, this, &MainWindow::OnFileToOpenChanged,
            Qt::QueuedConnection);
    if (!host->FileToOpen().isEmpty())
        QMetaObject::invokeMethod(this, &MainWindow::OnFileToOpenChanged, Qt::QueuedConnection);
}

void MainWindow::OnFileToOpenChanged() {
    MainWindowHost* app = mHost;
    if (!app || app->FileToOpen().isEmpty())
        return;
    const QString path = app->FileToOpen();
    const bool opened = mDocument->OpenHandedOver(path);
    app->TakeFileToOpen();
    if (!opened) {
        // Nothing opens over playback: told when the window comes back.
        if (mPlayback) {
            mPlaybackProblems << QStringLiteral("\u201c") + path +
                                     QStringLiteral("\u201d could not be opened");
            SystemLog::error(mPlaybackProblems.last());
        } else {
            MessageBox::Alert(QStringLiteral("Error accessing file."), this);
        }
    }
}
