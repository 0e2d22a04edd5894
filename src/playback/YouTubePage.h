#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QWebEngineCertificateError;
class QWebEngineProfile;

// The web page of the YouTube player. It shows only the pages it is told to (the black start
// page and the service's player page): other navigation of the main frame, pop-ups and
// downloads are refused. The embedded web engine keeps its own certificate store, so a player
// page whose certificate that store does not know is accepted only when the program's own HTTPS
// client, with the settings' extra CA, verifies the same server and gets the same certificate.
class YouTubePage : public QWebEnginePage {
    Q_OBJECT
public:
    YouTubePage(QWebEngineProfile* profile, QObject* parent);

    // The addresses the main frame may show.
    void SetStartPage(const QUrl& url) { mStartPage = url; }
    void SetPlayerPage(const QUrl& url) { mPlayerPage = url; }

    // How long the program's own check of a certificate may take.
    static constexpr int CertificateCheckMs = 10000;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    void CertificateError(const QWebEngineCertificateError& error);

    QUrl mStartPage;
    QUrl mPlayerPage;
};
