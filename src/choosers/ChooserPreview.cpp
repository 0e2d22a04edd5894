#include "choosers/ChooserPreview.h"

#include "playback/PlayerContainer.h"
#include "playback/PlayerFactory.h"
#include "widgets/PictureCanvas.h"

#include <QMouseEvent>
#include <QPainter>

ChooserPreview::ChooserPreview(const ServiceContext& context, const QRect& frame, QWidget* parent)
    : QWidget(parent), mContext(context),
      mPlayButtonImage(new PictureCanvas(QStringLiteral("PlayButtonImage"),
                                         QStringLiteral("PlayButton"), this,
                                         PictureCanvas::Fit::Stretch)) {
    setObjectName(QStringLiteral("PreviewBox"));
    setGeometry(frame);
    setCursor(Qt::PointingHandCursor);
    // The picture sits inside the box; a click on it is a click on the box.
    mPlayButtonImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    mPlayButtonImage->setGeometry((width() - 64) / 2, (height() - 64) / 2, 64, 64);
    mPlayButtonImage->hide();
}

void ChooserPreview::SetSelected(bool selected) {
    mSelected = selected;
    mPlayButtonImage->setVisible(selected);
    update();
}

void ChooserPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), mSelected ? QColor(0x00, 0x00, 0x00) : QColor(0x11, 0x11, 0x11));
}

void ChooserPreview::mousePressEvent(QMouseEvent* event) {
    event->accept(); // no mouse-up tracking follows
    emit MouseDown();
}

void ChooserPreview::Play(const Segment& segment) {
    Stop();
    PlayerContainer* player = PlayerFactory::Create(mContext, segment, PlayerFactory::Use::Preview);
    if (!player)
        return;
    mServiceVideoPlayer = player;
    // An ended preview stays where it is until a new selection, a click or closing the sheet.
    player->SetStaysAtEnd(true);
    player->Embed(parentWidget(), geometry());
    player->raise();
    player->Start();
}

void ChooserPreview::Stop() {
    if (PlayerContainer* player = mServiceVideoPlayer.data()) {
        mServiceVideoPlayer = nullptr;
        player->close(); // stops its movie and its timers
        player->deleteLater();
    }
}
