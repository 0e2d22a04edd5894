#pragma once

#include <QLabel>

class QTimer;
class UserAuthenticator;

// The main window's offline mark: shown while the stored sign-in could not be checked because
// the service could not be reached, with when it is tried again. It blocks nothing.
class OfflineLabel : public QLabel {
    Q_OBJECT
public:
    OfflineLabel(UserAuthenticator* authenticator, QWidget* parent);

    // "Offline — trying again in 2 min", "… in 40 s", or "… now" while a check runs.
    static QString TextFor(int nextCheckInMs);

private:
    void Update();

    UserAuthenticator* mAuthenticator;
    QTimer* mTick;
};
