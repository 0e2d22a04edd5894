#pragma once

#include <QWidget>

// A canvas that shows one picture: at its own size from the top left corner, or stretched over
// the whole canvas. Reports mouse presses with the modifier keys held at that moment.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Fit { OwnSize, Stretch };
    PictureCanvas(const QString& objectName, const QString& picture, QWidget* parent,
                  Fit fit = Fit::OwnSize);
    QString picture() const { return mPicture; }

signals:
    void MouseDown(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString mPicture;
    Fit mFit;
};
