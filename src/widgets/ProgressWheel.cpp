/*
 * Draws twelve spokes around the widget's centre and moves their shading on by one spoke each time
 * an 80 ms timer fires. showEvent starts that timer and hideEvent stops it, so the wheel turns
 * only while shown.
 */
#include "widgets/ProgressWheel.h"

#include <QPainter>
#include <QTimer>

namespace {
constexpr int kSpokes = 12;
}

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent), mTimer(new QTimer(this)) {
    mTimer->setInterval(80);
    connect(mTimer, &QTimer::timeout, this, [this] {
        // Wraps at kSpokes, so a full turn takes 12 × 80 = 960 ms.
        mStep = (mStep + 1) % kSpokes;
        update();
    });
}

bool ProgressWheel::IsSpinning() const {
    return mTimer->isActive();
}

void ProgressWheel::showEvent(QShowEvent* event) {
    mTimer->start();
    QWidget::showEvent(event);
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    mTimer->stop();
    QWidget::hideEvent(event);
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::WindowText);
    QPen pen(base, qMax(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The newest spoke is darkest; the trail fades behind it.
        const int age = (mStep - i + kSpokes) % kSpokes;
        QColor c = base;
        c.setAlphaF(1.0 - age * 0.8 / kSpokes);
        pen.setColor(c);
        painter.setPen(pen);
        painter.save();
        painter.rotate(i * 360.0 / kSpokes);
        // Spokes run from 22% to 45% of the shorter side; in a 16×16 wheel that is about 3.5 to
        // 7.2 pixels from the centre, with a pen about 1.8 wide.
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.restore();
    }
}
