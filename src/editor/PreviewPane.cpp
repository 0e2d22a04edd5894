#include "editor/PreviewPane.h"

#include "playback/PlayerFactory.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistDocument.h"
#include "playlist/PlaylistModel.h"
#include "widgets/Artwork.h"
#include "widgets/FocusRing.h"
#include "widgets/PictureCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

PreviewPane::PreviewPane(const ServiceContext& context, PlaylistDocument* document, QWidget* parent)
    : QWidget(parent), mContext(context), mDocument(document),
      mPlayButtonImage(
          new PictureCanvas(QStringLiteral("PlayButtonImage"), QStringLiteral("PlayButton"), this)),
      mNewVolumeLabel(
          new PictureCanvas(QStringLiteral("newVolumeLabel"), QStringLiteral("newvolume"), parent)),
      mVolumeSlider(new QSlider(Qt::Horizontal, parent)) {
    setObjectName(QStringLiteral("PreviewBox"));
    setCursor(Qt::PointingHandCursor);
    // A click does not take the keyboard from the playlist (Delete still acts on its rows).
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Preview"));
    setToolTip(QStringLiteral("Click to preview the selected video"));

    // The picture sits inside the box; a click on it is a click on the box.
    mPlayButtonImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    mPlayButtonImage->resize(64, 64);
    mPlayButtonImage->hide();

    mNewVolumeLabel->resize(156, 28);
    mNewVolumeLabel->setAccessibleName(QStringLiteral("Volume"));

    mVolumeSlider->setObjectName(QStringLiteral("VolumeSlider"));
    mVolumeSlider->setAccessibleName(QStringLiteral("Volume"));
    mVolumeSlider->resize(100, 23);
    mVolumeSlider->setRange(0, 100);
    mVolumeSlider->setValue(100);
    mVolumeSlider->setSingleStep(1);
    mVolumeSlider->setPageStep(25);
    mVolumeSlider->setTracking(true);
    mVolumeSlider->hide();
    connect(mVolumeSlider, &QSlider::valueChanged, this, &PreviewPane::OnVolumeSliderValueChanged);
}

void PreviewPane::SegmentSelected(int row) {
    // The caption goes with its slider, whatever the row turns out to be.
    mNewVolumeLabel->hide();
    mVolumeSlider->hide();
    ClosePlayers();
    if (row < 0) {
        mNewVolumeLabel->hide();
        mVolumeSlider->hide();
        mPlayButtonImage->hide();
        mVolumeSlider->setValue(100);
        update();
        return;
    }
    const Segment& segment = mDocument->Playlist()->At(row);
    switch (segment.KindType()) {
    case Segment::Type::MovieFile:
    case Segment::Type::Education:
    case Segment::Type::Marketing:
        mNewVolumeLabel->show();
        mVolumeSlider->show();
        break;
    case Segment::Type::YouTube: // YouTube previews bring their own volume control
        mNewVolumeLabel->hide();
        mVolumeSlider->hide();
        break;
    case Segment::Type::Unknown:
        break;
    }
    {
        // Showing the row's volume must not write it back (a cell like "abc" stays as it is).
        const QSignalBlocker quiet(mVolumeSlider);
        mVolumeSlider->setValue(segment.VolumeLevel());
    }
    mPlayButtonImage->show();
    update();
}

void PreviewPane::OnVolumeSliderValueChanged(int value) {
    const int row = mDocument->SelectedRow();
    if (row >= 0)
        mDocument->Playlist()->SetCell(row, Segment::Volume, QString::number(value));
    if (mVolumeSlider->isEnabled() && ServiceVideoPlayer())
        emit ServiceVideoVolumeChanged(value);
}

void PreviewPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true); // vector artwork needs it to look clean
    Artwork::DrawStretched(p, QStringLiteral("TVScreen"),
                           QRectF(20, 20, width() - 40, height() - 40));
    Artwork::Draw(p, QStringLiteral("reddot"), QPointF(width() / 2 - 29, height() - 25));
    if (hasFocus())
        FocusRing::Draw(p, rect());
}

void PreviewPane::keyPressEvent(QKeyEvent* event) {
    if (FocusRing::IsActivationKey(event)) {
        ShowSegment(mDocument->SelectedRow());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewPane::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void PreviewPane::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void PreviewPane::mousePressEvent(QMouseEvent* event) {
    ShowSegment(mDocument->SelectedRow());
    event->ignore(); // the click is not claimed
}

QRect PreviewPane::PictureRect() const {
    return geometry().adjusted(20, 20, -20, -20);
}

void PreviewPane::ClosePlayers() {
    // Deleted on the next turn of the event loop (closing does that), never inside a handler of
    // the player itself.
    mPlayers.CloseAll();
}

void PreviewPane::ShowSegment(int row) {
    ClosePlayers();
    if (row < 0 || row >= mDocument->Playlist()->RowCount())
        return;
    const Segment& segment = mDocument->Playlist()->At(row);
    const SegmentSequence::Player which = SegmentSequence::PlayerFor(segment.KindType());
    PlayerContainer* player = PlayerFactory::Create(mContext, segment, PlayerFactory::Use::Preview);
    if (!player)
        return;
    mPlayers.Set(which, player);
    // A preview hands back only by closing; the entry then turns null by itself.
    if (auto* zuno = qobject_cast<ServiceVideoContainer*>(player))
        connect(this, &PreviewPane::ServiceVideoVolumeChanged, zuno,
                &ServiceVideoContainer::SetMoviePlayerVolume);
    // A YouTube preview reports the volume chosen with the page's controls: it goes into the
    // selected row, as the slider's would.
    if (auto* youTube = qobject_cast<YouTubeContainer*>(player))
        connect(youTube, &YouTubeContainer::VolumeReported, this, [this](const QString& volume) {
            const int selected = mDocument->SelectedRow();
            if (selected >= 0 && mDocument->Playlist()->Cell(selected, Segment::Volume) != volume)
                mDocument->Playlist()->SetCell(selected, Segment::Volume, volume);
        });
    player->Embed(parentWidget(), PictureRect());
    player->raise();
    player->Start();
}
