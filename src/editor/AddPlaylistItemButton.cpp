/*
 * Draws a picture button and turns a left click or an activation key into its MouseDown signal.
 * Hover and focus events only set state or call update(), and paintEvent builds the picture from
 * that state: a tint while hovered, then the icon, then a ring while focused.
 */
#include "editor/AddPlaylistItemButton.h"

#include "widgets/Artwork.h"
#include "widgets/FocusRing.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

AddPlaylistItemButton::AddPlaylistItemButton(const QString& objectName, const QString& icon,
                                             const QString& name, const QString& toolTip,
                                             QWidget* parent)
    : QWidget(parent), mIcon(icon) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    // A click does not take the keyboard from the playlist (Delete still acts on its rows).
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(name);
    setToolTip(toolTip);
}

void AddPlaylistItemButton::SetIcon(const QString& icon) {
    mIcon = icon;
    update();
}

void AddPlaylistItemButton::enterEvent(QEnterEvent* event) {
    mHover = true;
    update();
    QWidget::enterEvent(event);
}

void AddPlaylistItemButton::leaveEvent(QEvent* event) {
    mHover = false;
    update();
    QWidget::leaveEvent(event);
}

void AddPlaylistItemButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (mHover)
        p.fillRect(rect(), QColor(166, 153, 193, 255 - 205));
    p.setRenderHint(QPainter::Antialiasing);
    Artwork::Draw(p, mIcon, QPointF(0, 0));
    if (hasFocus())
        FocusRing::Draw(p, rect());
}

void AddPlaylistItemButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit MouseDown();
    // Accepted for every button, so no press reaches the parent, though only the left one emits.
    event->accept();
}

void AddPlaylistItemButton::keyPressEvent(QKeyEvent* event) {
    if (FocusRing::IsActivationKey(event)) {
        emit MouseDown();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddPlaylistItemButton::focusInEvent(QFocusEvent* event) {
    // Repaint so the ring appears now; paintEvent reads hasFocus().
    update();
    QWidget::focusInEvent(event);
}

void AddPlaylistItemButton::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}
