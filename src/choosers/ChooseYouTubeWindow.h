#pragma once

#include "choosers/GetVideoTitle.h"

#include <QDialog>
#include <QPalette>
#include <QPointer>
#include <QString>

struct ServiceContext;
class PlaylistEditing;
class ProgressWheel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "YouTube Video Selector": turns a pasted YouTube link into a YouTube segment. A pause of
// 500 ms in typing starts one look-up: the video ID is read from the link and YouTube's oEmbed
// endpoint is asked for the video's title, which confirms that the video exists. OK appends the
// segment (kind "2", volume "100") to the playlist it was given and selects it.
//
// Only the latest look-up counts: a new one, or any edit of the link, drops the one before, so an
// earlier answer never reaches the window.
class ChooseYouTubeWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* InvalidLink = "Invalid YouTube link or video ID.";
    static constexpr const char* NotVerified = "Could not verify video with YouTube.";

    // `context` is kept by the opener for the chooser's life.
    ChooseYouTubeWindow(const ServiceContext& context, PlaylistEditing* playlist,
                        QWidget* parent = nullptr);
    ~ChooseYouTubeWindow() override;

    // Opens a fresh chooser as a sheet (window-modal) over `parent`.
    static ChooseYouTubeWindow* Open(const ServiceContext& context, PlaylistEditing* playlist,
                                     QWidget* parent);
    // The open chooser, or nullptr.
    static ChooseYouTubeWindow* existing();

    QString YouTubeID() const { return mYouTubeID; }
    QString YouTubeTitle() const { return mYouTubeTitle; }
    // The connection of the latest look-up; nullptr before the first and after an edit.
    GetVideoTitle* MyGetVideoTitle() const { return mMyGetVideoTitle; }

private:
    void OnLinkFieldTextChange();
    void OnGetVideoTitleTimer();
    void OnGetVideoTitleAnswer(GetVideoTitle* connection, int status, const QByteArray& body);
    void OnGetVideoTitleFailed(GetVideoTitle* connection, const QString& reason);
    void OnOkButton();
    void OnCancelButton();
    void ShowInvalid();
    void DropLookup();

    const ServiceContext& mContext;
    PlaylistEditing* mPlaylist;
    QString mYouTubeID;
    QString mYouTubeTitle;
    QPointer<GetVideoTitle> mMyGetVideoTitle;
    QPalette mStandardPalette;

    QLabel* mPromptLabel;
    ProgressWheel* mProgressWheel;
    QLineEdit* mLinkField;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
    QTimer* mGetVideoTitleTimer;
};
