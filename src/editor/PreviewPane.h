#pragma once

#include "playback/PlayerContainer.h"
#include "playback/PlayerSlots.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

struct ServiceContext;
class PictureCanvas;
class QSlider;
class PlaylistDocument;

// The television picture right of the playlist (object name "PreviewBox"), with its play-button
// picture, the volume label and the volume slider, and the preview player of the selected row.
// The label and slider are siblings of the box in the same parent; the main window places them.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    // `context` is kept by the maker for the pane's life.
    PreviewPane(const ServiceContext& context, PlaylistDocument* document, QWidget* parent);

    PictureCanvas* PlayButtonImage() const { return mPlayButtonImage; }
    PictureCanvas* VolumeLabel() const { return mNewVolumeLabel; }
    QSlider* VolumeSlider() const { return mVolumeSlider; }

    // The part of the list's selection handler that concerns the pane.
    void SegmentSelected(int row);
    // Starts a preview of `row` inside the picture (a click on the box does this for the
    // selected row). Replaces a running preview.
    void ShowSegment(int row);
    // Closes the preview player, if any.
    void ClosePlayers();
    // Where a preview player goes: the screen of the picture, 20 points in from each edge of the
    // box, in the coordinates of the box's parent.
    QRect PictureRect() const;

    // The preview players; at most one exists.
    PlayerContainer* FilePlayer() const { return mPlayers.Of(SegmentSequence::Player::File); }
    PlayerContainer* ServiceVideoPlayer() const {
        return mPlayers.Of(SegmentSequence::Player::ZUNO);
    }
    PlayerContainer* YouTubePlayer() const { return mPlayers.Of(SegmentSequence::Player::YouTube); }

signals:
    // The slider moved while a service video previews: its movie player takes the volume at once.
    void ServiceVideoVolumeChanged(int volume);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnVolumeSliderValueChanged(int value);

    const ServiceContext& mContext;
    PlaylistDocument* mDocument;
    PictureCanvas* mPlayButtonImage;
    PictureCanvas* mNewVolumeLabel;
    QSlider* mVolumeSlider;
    PlayerSlots mPlayers;
};
