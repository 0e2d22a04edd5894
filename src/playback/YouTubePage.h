#pragma once

#include <QUrl>
#include <QWebEnginePage>

class ServiceSettings;
class QWebEngineCertificateError;
class QWebEngineProfile;

// The web page of the YouTube player. It shows only the pages it is told to (the black start
// page and the service's player page): other navigation of the main frame, pop-ups and
// downloads are refused. The embedded web engine keeps its own certificate store, so a player
// page whose certificate that store does not know is accepted only when the program's own HTTPS
// client, with the settings' extra CA, verifies the same server and gets the same certificate.
//
// Nothing the page does opens a window over playback: alerts are dropped, confirmations, prompts
// and the leave-page question are answered "Cancel", file pickers get no file, permission
// requests are denied and the page's own full screen is refused. The view's default dialogs
// would run a nested event loop while the player's timers go on and may delete the page.
class YouTubePage : public QWebEnginePage {
    Q_OBJECT
public:
    // `settings` (the extra trust) is kept by the maker for the page's life.
    YouTubePage(QWebEngineProfile* profile, const ServiceSettings& settings, QObject* parent);

    // Shows `html` from memory as the start page, with `base` as its address: nothing on disk
    // behind it, and no file the page could reach.
    void ShowStartPage(const QString& html, const QUrl& base);
    // The player page, the one address the main frame may go to from then on.
    void SetPlayerPage(const QUrl& url) {
        mPlayerPage = url;
        mStartPending = false;
    }

    // How long the program's own check of a certificate may take.
    static constexpr int CertificateCheckMs = 10000;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    // The page's console lines are the page's business: they would fill the journal.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;

private:
    const ServiceSettings& mSettings;
    void CertificateError(const QWebEngineCertificateError& error);

    QUrl mStartPage;
    // The start page was asked for and has not been shown yet.
    bool mStartPending = false;
    QUrl mPlayerPage;
};
