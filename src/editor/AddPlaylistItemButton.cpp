#include "editor/AddPlaylistItemButton.h"

#include "widgets/Artwork.h"

#include <QMouseEvent>
#include <QPainter>

AddPlaylistItemButton::AddPlaylistItemButton(const QString& objectName, const QString& icon,
                                             QWidget* parent)
    : QWidget(parent), mIcon(icon) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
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
}

void AddPlaylistItemButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit MouseDown();
    event->accept();
}
