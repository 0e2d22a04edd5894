#pragma once

#include <QWidget>

// A canvas that shows one picture: at its own size from the top left corner, or stretched over
// the whole canvas. Reports mouse presses with the modifier keys held at that moment. A canvas
// made a button takes the keyboard focus, shows it with a ring and reports Enter and Space as a
// press.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Fit { OwnSize, Stretch };
    PictureCanvas(const QString& objectName, const QString& picture, QWidget* parent,
                  Fit fit = Fit::OwnSize);
    QString picture() const { return mPicture; }
    // `name` is what screen readers say; the tooltip says what a press does.
    void MakeButton(const QString& name, const QString& toolTip);
    bool IsButton() const { return mButton; }

signals:
    void MouseDown(Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString mPicture;
    Fit mFit;
    bool mButton = false;
};
