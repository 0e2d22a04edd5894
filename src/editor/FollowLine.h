#pragma once

#include <QWidget>

class PlaylistFollower;
class QLabel;
class QPushButton;

// The main window's quiet line about the cloud playlist this screen follows: its name and a
// button that stops following; or, once following ended by itself (the playlist deleted, the
// account or practice gone), why, until a person has seen it. Hidden for a screen that follows
// nothing.
class FollowLine : public QWidget {
    Q_OBJECT
public:
    FollowLine(PlaylistFollower* follower, QWidget* parent);

    QLabel* Label() const { return mLabel; }
    QPushButton* Button() const { return mButton; }

private:
    void Update();
    void OnStopped(const QString& name, const QString& reason);
    void OnButton();

    PlaylistFollower* mFollower;
    QLabel* mLabel;
    QPushButton* mButton;
    // Why following ended, shown until the button is pressed or following starts again.
    QString mStoppedText;
};
