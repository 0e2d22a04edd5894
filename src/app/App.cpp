#include "app/App.h"

#include "account/ConnectWindow.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "account/StartupDecision.h"
#include "account/UserAuthenticator.h"
#include "account/WindowContext.h"
#include "app/AccountFlow.h"
#include "app/FileSocket.h"
#include "app/QuitDuplicateAppTimer.h"
#include "base/Diagnostics.h"
#include "base/Prefs.h"
#include "base/PrefsAutoSave.h"
#include "base/SystemLog.h"
#include "base/UserPaths.h"
#include "base/Version.h"
#include "editor/MainWindow.h"
#include "playback/VideoOutput.h"
#include "widgets/AppMenu.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <memory>
#include <utility>

namespace {
const QString kMakerSite = QStringLiteral("https://www.brenlow.com/");
} // namespace

// The authenticator holds on to mContext, whose settings and store StartApp reads before the
// first step of the sign-in can run.
App::App(QObject* parent)
    : MainWindowHost(parent), mPrefs(QStringLiteral("Reelmont")), mContext{{}, mPrefs},
      mAuthenticator(new UserAuthenticator(mContext, this)), mUpdateURL(kMakerSite) {
    QCoreApplication::setApplicationName(QStringLiteral("Reelmont"));
    QCoreApplication::setApplicationVersion(Version::ShortVersion);
    // The menu bar's actions belong to the application object and serve every window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        mMenu = new AppMenu(this);
        mMenu->SetDiagnostics([this] { return DiagnosticsText(); });
    }
    connect(mAuthenticator, &UserAuthenticator::QuitRequested, this, &App::Quit);
}

App::~App() = default;

WindowContext App::Windows() const {
    return WindowContext{mContext, *mAuthenticator, *mMenu};
}

QString App::SocketPath() {
    // Without a runtime folder the program stops at its start, with an alert that says why.
    return UserPaths::RuntimeFolder().ValueOr(QString()) +
           QStringLiteral("/com.brenlow.reelmont.socket");
}

void App::Quit(int code) {
    mQuitRequested = true;
    mExitCode = code;
    QCoreApplication::exit(code);
}

void App::OnOpen(bool documentsFollow) {
    if (const Outcome<QString> runtime = UserPaths::RuntimeFolder(); !runtime) {
        // Not another copy: the lock has no safe place, so the rule cannot be kept.
        AlertAndQuit(QStringLiteral("Reelmont cannot start because it has no private folder for "
                                    "its lock (") +
                         runtime.Error() + QStringLiteral("). ") + UserPaths::RuntimeFolderAdvice(),
                     1);
        return;
    }
    mMutex = std::make_unique<InstanceLock>(QStringLiteral("Reelmont"));
    if (mMutex->TryEnter())
        return;
    // Another copy holds the lock. A copy started with documents hands them over instead of
    // complaining.
    if (documentsFollow)
        return;
    // A copy that answers on the hand-over socket runs (an empty message is ignored there). One
    // that does not is ending, or still starting: wait for it.
    if (FileSocket::Send(SocketPath(), QByteArray())) {
        RefuseSecondCopy();
        return;
    }
    WaitForOtherCopy();
}

void App::RefuseSecondCopy() {
    mQuitRequested = true;
    mExitCode = 0;
    MessageBox::Alert(QStringLiteral("You cannot have more than one copy of this app running!"),
                      nullptr, this, [this] {
                          // Whoever started this copy is looking for the one that runs.
                          FileSocket::Send(SocketPath(), QByteArray(FileSocket::ShowWindowMessage));
                          Quit(0);
                      });
}

void App::AlertAndQuit(const QString& text, int code) {
    // Decided now, so start-up goes no further; the loop ends once the alert is answered.
    mQuitRequested = true;
    mExitCode = code;
    MessageBox::Alert(text, nullptr, this, [this, code] { Quit(code); });
}

void App::WaitForOtherCopy() {
    if (mOtherCopyTimer)
        return;
    qInfo("Another copy of Reelmont holds the lock and does not answer; waiting for it.");
    mOtherCopyDeadline = QDeadlineTimer(mOtherCopyWaitMs);
    mOtherCopyTimer = new QTimer(this);
    mOtherCopyTimer->setInterval(100);
    connect(mOtherCopyTimer, &QTimer::timeout, this, &App::OnOtherCopyTimer);
    mOtherCopyTimer->start();
}

void App::EndWaitingForOtherCopy() {
    if (!mOtherCopyTimer)
        return;
    mOtherCopyTimer->stop();
    mOtherCopyTimer->deleteLater();
    mOtherCopyTimer = nullptr;
}

void App::OnOtherCopyTimer() {
    if (!mOtherCopyTimer)
        return;
    // The other copy ended: this one runs, with the documents it was started with.
    if (mMutex && mMutex->TryEnter()) {
        EndWaitingForOtherCopy();
        const QStringList documents = std::exchange(mWaitingDocuments, {});
        StartApp();
        for (const QString& document : documents)
            SetFileToOpen(document);
        return;
    }
    // The other copy listens now: hand the documents over, or, without any, give way to it.
    if (mWaitingDocuments.isEmpty()) {
        if (FileSocket::Send(SocketPath(), QByteArray())) {
            EndWaitingForOtherCopy();
            RefuseSecondCopy();
            return;
        }
    } else {
        while (!mWaitingDocuments.isEmpty() &&
               FileSocket::Send(SocketPath(), mWaitingDocuments.first().toUtf8()))
            mWaitingDocuments.removeFirst();
        if (mWaitingDocuments.isEmpty()) {
            EndWaitingForOtherCopy();
            Quit(0);
            return;
        }
    }
    if (mOtherCopyDeadline.hasExpired()) {
        // The copy that holds the lock can neither be reached nor ends: say why this one ends.
        EndWaitingForOtherCopy();
        RefuseSecondCopy();
    }
}

void App::OnNewDocument() {
    if (!mIsInitialRun || mOtherCopyTimer)
        return;
    if (!mMutex || !mMutex->TryEnter()) {
        Quit(0);
        return;
    }
    StartApp();
}

void App::OnOpenDocument(const QString& document) {
    // A path from the command line is relative to where the program was started.
    const QString item =
        QDir(document).isAbsolute() ? document : QDir::current().absoluteFilePath(document);
    if (!mIsInitialRun) {
        SetFileToOpen(item);
        return;
    }
    if (mMutex && mMutex->TryEnter()) {
        StartApp();
        SetFileToOpen(item);
        return;
    }
    if (mQuitRequested)
        return;
    // Hand the document to the copy that runs, then end. When that copy cannot be reached, it is
    // ending (or still starting): keep the document until one of the two can take it.
    if (mOtherCopyTimer || !FileSocket::Send(SocketPath(), item.toUtf8())) {
        mWaitingDocuments.append(item);
        WaitForOtherCopy();
        return;
    }
    if (!mQuitTimer) {
        mQuitTimer = new QuitDuplicateAppTimer(this);
        connect(mQuitTimer, &QuitDuplicateAppTimer::QuitRequested, this, [this](int code) {
            mQuitRequested = true;
            mExitCode = code;
        });
        mQuitTimer->start();
    }
}

void App::StartApp() {
    mIsInitialRun = false;
    mContext.settings = ServiceSettings::FromFile(ServiceSettings::DefaultPath());
    mFlow = new AccountFlow(Windows(), this, this);

    mPrefs.Load();
    mPrefsAutoSave = std::make_unique<PrefsAutoSave>(mPrefs);

    ShowFirstWindow();

    mFileSocket = new FileSocket(this);
    mFileSocket->setPath(SocketPath());
    connect(mFileSocket, &FileSocket::DocumentReceived, this, &App::SetFileToOpen);
    connect(mFileSocket, &FileSocket::ShowWindowRequested, this, &App::ShowWindow);
    if (!mFileSocket->Listen())
        SystemLog::error(QStringLiteral("Hand-over socket: ") + mFileSocket->errorString());
    // Once quitting has begun, a document handed over would never be opened.
    if (mMenu)
        connect(mMenu, &AppMenu::Quitting, this, &App::StopTakingDocuments);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &App::StopTakingDocuments);

    const Outcome<QString> content = UserPaths::ContentFolder();
    mReelmontTemporaryItems = content.ValueOr(QString());
    if (!content)
        SystemLog::error(content.Error());
}

void App::ShowFirstWindow() {
    switch (StartupDecision::Choose(mPrefs)) {
    case StartupDecision::FirstWindow::Agreement:
        mFlow->ShowAgreement();
        break;
    case StartupDecision::FirstWindow::Connect:
        mFlow->ShowConnect();
        break;
    case StartupDecision::FirstWindow::Login:
        mFlow->ShowLogin();
        break;
    }
}

QString App::DiagnosticsText() const {
    Diagnostics::Facts facts;
    facts.version = Version::Text();
    const VideoOutput::Path path = VideoOutput::Chosen();
    const QString renderer = VideoOutput::ProbedRenderer();
    facts.videoPath = VideoOutput::Name(path) + QStringLiteral(" (OpenGL renderer: ") +
                      (renderer.isEmpty() ? QStringLiteral("none") : renderer) + QLatin1Char(')');
    const auto environment = [](const char* name) {
        const QString value = qEnvironmentVariable(name);
        return value.isEmpty() ? QStringLiteral("-") : value;
    };
    facts.platform << QStringLiteral("System: ") + QSysInfo::prettyProductName() +
                          QStringLiteral(", kernel ") + QSysInfo::kernelVersion();
    facts.platform << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion()) +
                          QStringLiteral(", window system ") + QGuiApplication::platformName();
    facts.platform << QStringLiteral("Desktop: ") + environment("XDG_CURRENT_DESKTOP") +
                          QStringLiteral(", session ") + environment("XDG_SESSION_TYPE");
    QStringList screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << QStringLiteral("%1 %2x%3")
                       .arg(screen->name())
                       .arg(screen->geometry().width())
                       .arg(screen->geometry().height());
    facts.platform << QStringLiteral("Screens: ") + screens.join(QStringLiteral(", "));
    facts.platform << QStringLiteral("Service host: ") + mContext.settings.serviceHost;
    const bool signedIn = mPrefs.HasValue(PrefKey::AccessToken);
    facts.platform << QStringLiteral("Signed in: ") +
                          (signedIn ? QStringLiteral("yes") : QStringLiteral("no"));
    facts.platform << QStringLiteral("Playing now: ") +
                          (mFlow && mFlow->Main() && mFlow->Main()->IsPlaying()
                               ? QStringLiteral("yes")
                               : QStringLiteral("no"));
    facts.recentLines = SystemLog::Recent();
    facts.secrets << mPrefs.Get(PrefKey::AccessToken).toString()
                  << mPrefs.Get(PrefKey::RefreshToken).toString() << mContext.settings.clientSecret;
    return Diagnostics::Text(facts);
}

void App::ShowWindow() {
    QWidget* target = QApplication::activeModalWidget();
    if (!target && mFlow) {
        // The playback window last: it is up only while the main window is hidden.
        const QList<QWidget*> windows = {mFlow->Main(), mFlow->Connecting(), mFlow->Login(),
                                         mFlow->Agreement(),
                                         mFlow->Main() ? mFlow->Main()->PlaybackWindow() : nullptr};
        for (QWidget* window : windows)
            if (window && window->isVisible()) {
                target = window;
                break;
            }
    }
    if (!target)
        return;
    // Only the stacking and the keyboard change: a full-screen playback window stays full screen
    // and plays on.
    if (target->windowState() & Qt::WindowMinimized)
        target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
    target->raise();
    target->activateWindow();
}

QString App::TakeFileToOpen() {
    const QString path = mFileToOpen;
    mFileToOpen.clear();
    return path;
}

void App::SetFileToOpen(const QString& path) {
    mFileToOpen = path;
    emit FileToOpenChanged(path);
}

void App::StopTakingDocuments() {
    if (mFileSocket)
        mFileSocket->Close();
}

bool App::OnClose() {
    StopTakingDocuments();
    EndWaitingForOtherCopy();
    const auto leave = [this] {
        if (mMutex)
            mMutex->Leave();
    };
    // A copy that never started (it gave way to another, or only waited) has no store to save.
    if (mIsInitialRun) {
        leave();
        return false;
    }
    if (mPrefsAutoSave)
        mPrefsAutoSave->Stop();
    const Outcome<void> saved = mPrefs.Save();
    if (saved) {
        leave();
        return false;
    }
    SystemLog::error(QStringLiteral("Could not save preferences. ") + saved.Error());
    // Nobody need be watching: after a termination signal, or with playback still full screen
    // (its window is normally closed by now), an alert would wait there for nobody.
    const bool playing = mFlow && mFlow->Main() && mFlow->Main()->IsPlaying();
    if (mUnattendedEnd || playing) {
        leave();
        return false;
    }
    // The lock stays taken until the alert is answered: the copy is still running.
    auto answered = std::make_shared<bool>(false);
    MessageBox::AlertWithReason(QStringLiteral("Could not save preferences."), saved.Error(),
                                nullptr, this, [leave, answered] {
                                    *answered = true;
                                    leave();
                                    QCoreApplication::quit();
                                });
    return !*answered;
}
