#pragma once

#include "app/InstanceLock.h"
#include "base/Prefs.h"
#include "base/ServiceContext.h"
#include "editor/MainWindowHost.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class AccountFlow;
class AppMenu;
class FileSocket;
class PrefsAutoSave;
class QTimer;
class QuitDuplicateAppTimer;
class UserAuthenticator;
struct WindowContext;

// The program's root object: the single-instance rule, the first window, the hand-over socket,
// the document waiting for the main window, the content folder, and saving at the end. It owns
// the preferences store and makes what the windows are handed (the service context with the
// store, the authenticator, the menu bar's items) and hands it to the account flow, which opens
// the windows with it and keeps them.
class App : public MainWindowHost {
    Q_OBJECT
public:
    explicit App(QObject* parent = nullptr);
    ~App() override;

    // Start-up events, in the order the platform delivers them.
    // `documentsFollow`: the program was started with documents to open.
    void OnOpen(bool documentsFollow = false);
    void OnNewDocument();
    void OnOpenDocument(const QString& item);
    // The program is ending: takes no more documents, saves the preferences and releases the
    // lock.
    // True when an alert still waits for an answer: main's loop runs again until it is given.
    bool OnClose();
    // The program ends on a termination signal: nobody is there to answer an alert, so a failed
    // save at the end goes to the system log only.
    void SetUnattendedEnd() { mUnattendedEnd = true; }
    // Quitting has begun: documents are no longer taken, so a copy started from now on waits for
    // this one to end instead of handing it a document it would never open.
    void StopTakingDocuments();

    // How long a second copy waits when the copy holding the lock cannot be reached (it is
    // ending, or not listening yet): it takes the lock as soon as it is free, hands its documents
    // over as soon as the other copy listens, and says it cannot run once the time has passed.
    static constexpr int DefaultOtherCopyWaitMs = 10000;
    void SetOtherCopyWait(int ms) { mOtherCopyWaitMs = ms; }
    bool IsWaitingForOtherCopy() const { return mOtherCopyTimer != nullptr; }

    // Set when the program must end before or instead of its event loop.
    bool QuitRequested() const { return mQuitRequested; }
    int ExitCode() const { return mExitCode; }

    // The document waiting for the main window; TakeFileToOpen empties the slot.
    QString FileToOpen() const override { return mFileToOpen; }
    QString TakeFileToOpen() override;
    void SetFileToOpen(const QString& path);

    // What the windows, choosers and players are handed: the settings are read from their file
    // and the preferences from theirs when the program starts.
    const ServiceContext& Context() const { return mContext; }
    UserAuthenticator* Authenticator() const { return mAuthenticator; }
    // The menu bar's items; none without a QApplication (no window can open then).
    AppMenu* Menu() const { return mMenu; }
    // The windows of the sign-in and the main window; none before the program starts.
    AccountFlow* Flow() const { return mFlow; }

    bool IsInitialRun() const { return mIsInitialRun; }
    QString ReelmontTemporaryItems() const { return mReelmontTemporaryItems; }
    QString updateURL() const override { return mUpdateURL; }
    void SetUpdateURL(const QString& url) override { mUpdateURL = url; }
    FileSocket* DocumentSocket() const { return mFileSocket; }
    bool HoldsLock() const { return mMutex && mMutex->IsHeld(); }

    static QString SocketPath();

    // Brings the window a person would look for to the front: an alert or dialog on top, else
    // the main, connecting, sign-in or agreement window, else the one that shows (playback,
    // which keeps playing).
    void ShowWindow();
    // What Help > Copy Diagnostics copies: version, video path, machine, the last problems; never
    // a token or secret.
    QString DiagnosticsText() const;

private:
    void StartApp();
    void Quit(int code);
    void ShowFirstWindow();
    void WaitForOtherCopy();
    void OnOtherCopyTimer();
    void EndWaitingForOtherCopy();
    void RefuseSecondCopy();
    // Ends the program with `code` after an alert.
    void AlertAndQuit(const QString& text, int code);

    WindowContext Windows() const;

    // Read when the program starts (not a second copy, nor --help), saved soon after every
    // change and when it ends.
    Prefs mPrefs;
    // Declared after the store it listens to, so it goes first.
    std::unique_ptr<PrefsAutoSave> mPrefsAutoSave;
    ServiceContext mContext;
    UserAuthenticator* mAuthenticator;
    AppMenu* mMenu = nullptr;
    AccountFlow* mFlow = nullptr;
    bool mIsInitialRun = true;
    std::unique_ptr<InstanceLock> mMutex;
    FileSocket* mFileSocket = nullptr;
    QuitDuplicateAppTimer* mQuitTimer = nullptr;
    QTimer* mOtherCopyTimer = nullptr;
    QDeadlineTimer mOtherCopyDeadline;
    int mOtherCopyWaitMs = DefaultOtherCopyWaitMs;
    QStringList mWaitingDocuments;
    QString mFileToOpen;
    QString mReelmontTemporaryItems;
    QString mUpdateURL;
    bool mQuitRequested = false;
    bool mUnattendedEnd = false;
    int mExitCode = 0;
};
