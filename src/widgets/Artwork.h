#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// The pictures compiled into the program (":/artwork/<name>.svg"). A missing picture has an
// empty size and draws nothing, so a window still opens while artwork is being made.
namespace Artwork {
bool Exists(const QString& name);
// The picture's own size.
QSize Size(const QString& name);
void Draw(QPainter& painter, const QString& name, const QPointF& at);
void DrawStretched(QPainter& painter, const QString& name, const QRectF& target);
} // namespace Artwork
