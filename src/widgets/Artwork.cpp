/*
 * Draws SVG pictures from the program's resources by name, loading each through a renderer cached
 * for the program's lifetime. A name that fails to load is cached as null, so Exists, Size and the
 * draw functions all treat it as absent.
 */
#include "widgets/Artwork.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

namespace Artwork {
namespace {
QSvgRenderer* renderer(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto r = std::make_shared<QSvgRenderer>(QStringLiteral(":/artwork/") + name +
                                                QStringLiteral(".svg"));
        // An invalid renderer is stored as null, so a missing picture is looked for once and not
        // loaded again on later calls.
        it = cache.insert(name, r->isValid() ? r : nullptr);
    }
    return it->get();
}
} // namespace

bool Exists(const QString& name) {
    return renderer(name) != nullptr;
}

QSize Size(const QString& name) {
    QSvgRenderer* r = renderer(name);
    return r ? r->defaultSize() : QSize();
}

void Draw(QPainter& painter, const QString& name, const QPointF& at) {
    if (QSvgRenderer* r = renderer(name))
        r->render(&painter, QRectF(at, QSizeF(r->defaultSize())));
}

void DrawStretched(QPainter& painter, const QString& name, const QRectF& target) {
    if (QSvgRenderer* r = renderer(name)) {
        // IgnoreAspectRatio makes the picture fill target exactly, scaling width and height
        // separately.
        r->setAspectRatioMode(Qt::IgnoreAspectRatio);
        r->render(&painter, target);
    }
}
} // namespace Artwork
