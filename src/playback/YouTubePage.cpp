#include "playback/YouTubePage.h"

#include "base/ServiceSettings.h"
#include "net/HttpConnection.h"
#include "playback/YouTubeAddress.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

YouTubePage::YouTubePage(QWebEngineProfile* profile, const ServiceSettings& settings,
                         QObject* parent)
    : QWebEnginePage(profile, parent), mSettings(settings) {
    // Nothing the page shows comes from a file, and no page may read one.
    QWebEnginePage::settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                                             false);
    connect(this, &QWebEnginePage::certificateError, this, &YouTubePage::CertificateError);
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
}

bool YouTubePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    // Frames inside the player page are the page's own business (an embedded player may use
    // them); what the view itself shows is ours to choose.
    if (!isMainFrame)
        return true;
    // The start page only when we show it: the engine may name it by its base or as the data
    // address it loads from memory.
    if (mStartPending &&
        (url.scheme() == QLatin1String("data") || YouTubeAddress::SamePage(url, mStartPage))) {
        mStartPending = false;
        return true;
    }
    // Compared as addresses: the engine reports "https://host:443/..." without the port.
    return YouTubeAddress::SamePage(url, mPlayerPage);
}

void YouTubePage::ShowStartPage(const QString& html, const QUrl& base) {
    mStartPage = base;
    mStartPending = true;
    setHtml(html, base);
}

void YouTubePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                           const QString&) {}

QWebEnginePage* YouTubePage::createWindow(WebWindowType) {
    return nullptr; // no pop-ups
}

void YouTubePage::javaScriptAlert(const QUrl&, const QString&) {}

bool YouTubePage::javaScriptConfirm(const QUrl&, const QString&) {
    // Also asked for the leave-page question: stay, as the program alone moves the view on.
    return false;
}

bool YouTubePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

QStringList YouTubePage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

void YouTubePage::CertificateError(const QWebEngineCertificateError& error) {
    QWebEngineCertificateError answer = error;
    const QUrl page = error.url();
    // Only the player page's own server, only for an authority the web engine does not know,
    // and only when the settings name one more.
    const bool candidate =
        error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
        error.isOverridable() && !mSettings.extraCertificates.isEmpty() &&
        !error.certificateChain().isEmpty() && page.scheme() == QLatin1String("https") &&
        page.host() == mPlayerPage.host() && page.port(443) == mPlayerPage.port(443);
    if (!candidate) {
        answer.rejectCertificate();
        return;
    }
    answer.defer();

    QNetworkRequest trust(page);
    HttpConnection::PrepareRequest(trust, mSettings);
    auto* socket = new QSslSocket(this);
    socket->setSslConfiguration(trust.sslConfiguration());
    socket->setPeerVerifyName(page.host());
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    const QSslCertificate shown = error.certificateChain().constFirst();
    // Decides once; the socket goes with the decision.
    auto decide = [socket, answer](bool accept) mutable {
        if (socket->property("decided").toBool())
            return;
        socket->setProperty("decided", true);
        if (accept)
            answer.acceptCertificate();
        else
            answer.rejectCertificate();
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QSslSocket::encrypted, socket,
            [socket, shown, decide]() mutable { decide(socket->peerCertificate() == shown); });
    connect(socket, &QSslSocket::sslErrors, socket, [decide]() mutable { decide(false); });
    connect(socket, &QAbstractSocket::errorOccurred, socket, [decide]() mutable { decide(false); });
    connect(deadline, &QTimer::timeout, socket, [decide]() mutable { decide(false); });
    deadline->start(CertificateCheckMs);
    socket->connectToHostEncrypted(page.host(), quint16(page.port(443)));
}
