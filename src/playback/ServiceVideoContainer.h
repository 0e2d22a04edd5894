#pragma once

#include "playback/FloatingQRWindow.h"
#include "playback/MovieContainer.h"

#include <QNetworkReply>
#include <QPointer>

struct ServiceContext;
class SasTokenRequest;
struct RequestResult;

// Plays one of the service's videos: in the playback window from the content folder, with the
// segment's QR code floating over it once it plays; as a preview streamed from the asset host at
// 1080p, without a QR code. Each start asks the service for a shared-access token and plays only
// when it is given.
class ServiceVideoContainer : public MovieContainer {
    Q_OBJECT
public:
    // `context` is kept by the maker for the player's life.
    explicit ServiceVideoContainer(const ServiceContext& context, QWidget* parent = nullptr);
    ~ServiceVideoContainer() override;

    QString VideoID() const { return mVideoID; }
    void SetVideoID(const QString& slug) { mVideoID = slug; }
    // A marketing video or greeting: the marketing path for a preview.
    bool Marketing() const { return mMarketing; }
    void SetMarketing(bool marketing) { mMarketing = marketing; }

    // QRType (> 0: a code is shown), placement, colours and text, as the floating window reads
    // them.
    const QRSettings& QR() const { return mQR; }
    void SetQR(const QRSettings& settings) { mQR = settings; }
    int QRType() const { return mQR.type; }
    bool QRRendered() const { return mQRRendered; }

    // The preview stream, once asked for; the movie player reads from it.
    QNetworkReply* Stream() const { return mStream; }

    // The content folder: the application's, or the default one without an application object.
    static QString ContentFolder();

    // On the stage the QR code is due with the first frame.
    void GoOnStage() override;

signals:
    // Playback is under way and the segment carries a QR code: the owner shows it now. Once per
    // player, never for a preview.
    void QRWindowDue(ServiceVideoContainer* player);

protected:
    Outcome<void> Tick() override;
    void FindMovie() override;
    QRect IntoViewRect() const override;
    void Shutdown() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const ServiceContext& mContext;
    void FirstTick();
    void AskForToken();
    void TokenAnswered(const RequestResult& token);
    void QRStep();
    void OpenStream(const QUrl& url);

    static constexpr qint64 StreamBufferSize = 4 << 20;

    QString mVideoID;
    bool mMarketing = false;
    QRSettings mQR;
    bool mQRRendered = false;
    SasTokenRequest* mToken = nullptr;
    QPointer<QNetworkReply> mStream;
};
