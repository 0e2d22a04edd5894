#pragma once

#include "playback/FloatingQRWindow.h"
#include "playback/MovieWatch.h"
#include "playback/PlayerContainer.h"

#include <QNetworkReply>
#include <QPointer>
#include <functional>

class QAudioOutput;
class QMediaPlayer;
class QVideoWidget;
class SasTokenRequest;

// Plays one of the service's videos: in the playback window from the content folder, with the
// segment's QR code floating over it once it plays; as a preview streamed from the asset host at
// 1080p, without a QR code. Each start asks the service for a shared-access token and plays only
// when it is given.
class ZUNOContainer : public PlayerContainer {
    Q_OBJECT
public:
    explicit ZUNOContainer(QWidget* parent = nullptr);
    ~ZUNOContainer() override;

    QString VideoID() const { return mVideoID; }
    void SetVideoID(const QString& slug) { mVideoID = slug; }
    // A marketing video or greeting: the marketing path for a preview.
    bool Marketing() const { return mMarketing; }
    void SetMarketing(bool marketing) { mMarketing = marketing; }
    int MovieStatus() const { return mWatch.MovieStatus(); }
    void SetMovieStatus(int status) { mWatch.SetMovieStatus(status); }

    // QRType (> 0: a code is shown), placement, colours and text, as the floating window reads
    // them.
    const QRSettings& QR() const { return mQR; }
    void SetQR(const QRSettings& settings) { mQR = settings; }
    int QRType() const { return mQR.type; }
    bool QRRendered() const { return mQRRendered; }

    QMediaPlayer* MoviePlayer() const { return mPlayer; }
    QVideoWidget* MoviePlayer1() const { return mVideo; }
    // On the movie player's 0..255 scale; -1 before the movie opened.
    int MoviePlayerVolume() const { return mMoviePlayerVolume; }
    // A new volume (0..100) for the running movie at once: the preview's volume slider.
    void SetMoviePlayerVolume(int percent);
    // The preview stream, once asked for; the movie player reads from it.
    QNetworkReply* Stream() const { return mStream; }

    // The content folder: the application's, or the default one without an application object.
    static QString ContentFolder();

protected:
    void Event_Open() override;
    void StatusCheckTimer_Action() override;
    QRect IntoViewRect() const override;
    void Shutdown() override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void FirstTick();
    void TokenAnswered(bool ok, const QByteArray& token, int status, const QString& reason,
                       int errorCode);
    void TimeOutTest();
    void QRStep();
    void OpenStream(const QUrl& url);
    void SetVolumeAndPlay(const std::function<void()>& giveMovie);

    static constexpr qint64 StreamBufferSize = 4 << 20;

    QString mVideoID;
    bool mMarketing = false;
    QRSettings mQR;
    bool mQRRendered = false;
    MovieWatch mWatch;
    int mMoviePlayerVolume = -1;
    SasTokenRequest* mToken = nullptr;
    QPointer<QNetworkReply> mStream;
    QMediaPlayer* mPlayer;
    QAudioOutput* mAudio;
    QVideoWidget* mVideo;
};
