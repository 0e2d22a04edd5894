#pragma once

#include <QLabel>

class QPushButton;
class QTimer;
class UserAuthenticator;

// The main window's offline mark: shown while the stored sign-in could not be checked because
// the service could not be reached, with when it is tried again, and a "Try now" under it that
// checks at once. It blocks nothing. Two lines high: the text, then the button.
class OfflineLabel : public QLabel {
    Q_OBJECT
public:
    OfflineLabel(UserAuthenticator* authenticator, QWidget* parent);

    // "Offline — trying again in 2 min", "… in 40 s", or "… now" while a check runs.
    static QString TextFor(int nextCheckInMs);
    static constexpr int LineHeight = 20;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Update();

    UserAuthenticator* mAuthenticator;
    QTimer* mTick;
    QPushButton* mTryNow;
};
