#pragma once

#include <QString>
#include <QWidget>

// A picture button of the main window's left column that lights up under the mouse.
class AddPlaylistItemButton : public QWidget {
    Q_OBJECT
public:
    AddPlaylistItemButton(const QString& objectName, const QString& icon, QWidget* parent);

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

private:
    bool mHover = false;
    QString mIcon;
};
