/*
 * Paints one named picture through Artwork and reports presses through MouseDown. MakeButton turns
 * a canvas into a button the keyboard can reach: the focus events repaint it so paintEvent can add
 * or drop the FocusRing, and activation keys emit MouseDown like a plain click.
 */
#include "widgets/PictureCanvas.h"

#include "widgets/Artwork.h"
#include "widgets/FocusRing.h"

#include <QKeyEvent>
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
    // Drawn after the picture so the ring lies on top of it; mouse presses on a plain canvas still
    // emit MouseDown below.
    if (mButton && hasFocus())
        FocusRing::Draw(p, rect());
}

void PictureCanvas::MakeButton(const QString& name, const QString& toolTip) {
    mButton = true;
    // A click does not take the keyboard from the playlist (Delete still acts on its rows).
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    setToolTip(toolTip);
}

void PictureCanvas::keyPressEvent(QKeyEvent* event) {
    if (mButton && FocusRing::IsActivationKey(event)) {
        // NoModifier, so receivers treat the key exactly like an unmodified click.
        emit MouseDown(Qt::NoModifier);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PictureCanvas::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void PictureCanvas::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->modifiers());
    QWidget::mousePressEvent(event);
}
