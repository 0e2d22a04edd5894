#include "app/App.h"

#include "account/AccountFlow.h"
#include "account/ConnectWindow.h"
#include "account/EULAWindow.h"
#include "account/LoginWindow.h"
#include "account/UserAuthenticator.h"
#include "app/AppMenu.h"
#include "app/FileSocket.h"
#include "app/MessageBox.h"
#include "app/Prefs.h"
#include "app/QuitDuplicateAppTimer.h"
#include "app/ServiceSettings.h"
#include "app/StartupDecision.h"
#include "app/SystemLog.h"
#include "app/UserPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {
App* gApp = nullptr;
const QString kMakerSite = QStringLiteral("https://www.brenlow.com/");
} // namespace

App::App(QObject* parent) : QObject(parent), mUpdateURL(kMakerSite) {
    gApp = this;
    QCoreApplication::setApplicationName(QStringLiteral("Reelmont"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.2.0"));
    // The menu bar's actions belong to the application object and serve every window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        AppMenu::instance();
}

App::~App() {
    if (gApp == this)
        gApp = nullptr;
}

App* App::instance() {
    return gApp;
}

QString App::SocketPath() {
    return UserPaths::RuntimeFolder() + QStringLiteral("/com.brenlow.reelmont.socket");
}

void App::Quit(int code) {
    mQuitRequested = true;
    mExitCode = code;
    QCoreApplication::exit(code);
}

void App::Event_Open(bool documentsFollow) {
    QString error;
    if (UserPaths::RuntimeFolder(&error).isEmpty()) {
        // Not another copy: the lock has no safe place, so the rule cannot be kept.
        MessageBox::Alert(QStringLiteral("Reelmont cannot start because it has no private folder "
                                         "for its lock (") +
                          error + QStringLiteral(")."));
        Quit(1);
        return;
    }
    mMutex = std::make_unique<InstanceLock>(QStringLiteral("Reelmont"));
    if (mMutex->TryEnter())
        return;
    // Another copy runs. A copy started with documents hands them over instead of complaining.
    if (documentsFollow)
        return;
    MessageBox::Alert(QStringLiteral("You cannot have more than one copy of this app running!"));
    Quit(0);
}

void App::Event_NewDocument() {
    if (!mIsInitialRun)
        return;
    if (!mMutex || !mMutex->TryEnter()) {
        Quit(0);
        return;
    }
    StartApp();
}

void App::Event_OpenDocument(const QString& document) {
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
    // Hand the document to the copy that runs, then end.
    if (!FileSocket::Send(SocketPath(), item.toUtf8())) {
        // The copy that runs cannot be reached: say why this one ends.
        MessageBox::Alert(
            QStringLiteral("You cannot have more than one copy of this app running!"));
        Quit(0);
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
    UserAuthenticator::zunoURL() = ServiceSettings::current().serviceHost;
    AccountFlow::Install();
    connect(UserAuthenticator::instance(), &UserAuthenticator::QuitRequested, this, &App::Quit);

    ModernPreferences::Initialise(QStringLiteral("Reelmont"));
    ModernPreferences::Preferences()->Load();

    ShowFirstWindow();

    mFileSocket = new FileSocket(this);
    mFileSocket->setPath(SocketPath());
    connect(mFileSocket, &FileSocket::DocumentReceived, this, &App::SetFileToOpen);
    if (!mFileSocket->Listen())
        SystemLog::error(QStringLiteral("Hand-over socket: ") + mFileSocket->errorString());

    QString error;
    mReelmontTemporaryItems = UserPaths::ContentFolder(&error);
    if (mReelmontTemporaryItems.isEmpty())
        SystemLog::error(error);
}

void App::ShowFirstWindow() {
    switch (StartupDecision::Choose(*ModernPreferences::Preferences())) {
    case StartupDecision::FirstWindow::Agreement:
        EULAWindow::instance()->show();
        break;
    case StartupDecision::FirstWindow::Connect:
        ConnectWindow::instance()->show();
        break;
    case StartupDecision::FirstWindow::Login:
        LoginWindow::instance()->show();
        break;
    }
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

void App::Event_Close() {
    if (Prefs* prefs = ModernPreferences::Preferences()) {
        if (!prefs->Save())
            MessageBox::Alert(QStringLiteral("Could not save preferences."));
    }
    if (mMutex)
        mMutex->Leave();
}
