#pragma once

#include <QString>
#include <QWidget>

// A picture button of the main window's left column that lights up under the mouse, takes the
// keyboard focus (shown with a ring) and is pressed by Enter and Space as by a click.
class AddPlaylistItemButton : public QWidget {
    Q_OBJECT
public:
    // `name` is what screen readers say; the tooltip says what a press does.
    AddPlaylistItemButton(const QString& objectName, const QString& icon, const QString& name,
                          const QString& toolTip, QWidget* parent);

    bool Hover() const { return mHover; }
    QString Icon() const { return mIcon; }
    void SetIcon(const QString& icon);

signals:
    void MouseDown();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool mHover = false;
    QString mIcon;
};
