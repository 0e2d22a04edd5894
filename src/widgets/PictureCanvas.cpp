#include "widgets/PictureCanvas.h"

#include "widgets/Artwork.h"

#include <QMouseEvent>
#include <QPainter>

PictureCanvas::PictureCanvas(const QString& objectName, const QString& picture, QWidget* parent,
                             Fit fit)
    : QWidget(parent), mPicture(picture), mFit(fit) {
    setObjectName(objectName);
}

void PictureCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (mFit == Fit::Stretch)
        Artwork::DrawStretched(p, mPicture, rect());
    else if (const QSize own = Artwork::Size(mPicture);
             own.width() <= width() && own.height() <= height())
        Artwork::Draw(p, mPicture, QPointF(0, 0));
    else // a picture larger than its place is shrunk to fit rather than cut off
        Artwork::DrawStretched(
            p, mPicture, QRectF(QPointF(0, 0), QSizeF(own.scaled(size(), Qt::KeepAspectRatio))));
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->modifiers());
    QWidget::mousePressEvent(event);
}
