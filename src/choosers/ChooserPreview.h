#pragma once

#include "playback/PlayerContainer.h"
#include "playlist/Segment.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

struct ServiceContext;
class PictureCanvas;

// The preview area of the marketing and premade choosers ("PreviewBox"): dark grey while nothing
// is selected, black with the play-button picture while something is, and, after a click, a
// preview player of the service video embedded over it. The player is made and driven here only.
class ChooserPreview : public QWidget {
    Q_OBJECT
public:
    // `context` is kept by the maker for the box's life.
    ChooserPreview(const ServiceContext& context, const QRect& frame, QWidget* parent);

    // Whether a row is selected: the colour and the play button follow.
    void SetSelected(bool selected);
    bool Selected() const { return mSelected; }
    PictureCanvas* PlayButtonImage() const { return mPlayButtonImage; }

    // Plays a preview of the service video of a segment (education, marketing
    // or greeting) over the box, replacing one that runs.
    void Play(const Segment& segment);
    // Ends a running preview: its movie stops and the player closes.
    void Stop();
    // The running preview player, or nullptr.
    PlayerContainer* ServiceVideoPlayer() const { return mServiceVideoPlayer; }

signals:
    void MouseDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const ServiceContext& mContext;
    PictureCanvas* mPlayButtonImage;
    QPointer<PlayerContainer> mServiceVideoPlayer;
    bool mSelected = false;
};
