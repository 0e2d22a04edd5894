#include "editor/OfflineLabel.h"

#include "account/UserAuthenticator.h"

#include <QTimer>

OfflineLabel::OfflineLabel(UserAuthenticator* authenticator, QWidget* parent)
    : QLabel(parent), mAuthenticator(authenticator), mTick(new QTimer(this)) {
    setObjectName(QStringLiteral("OfflineLabel"));
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: #ffcc66;"));
    // The countdown moves on by itself while the mark shows.
    mTick->setInterval(1000);
    connect(mTick, &QTimer::timeout, this, &OfflineLabel::Update);
    connect(authenticator, &UserAuthenticator::OfflineChanged, this, &OfflineLabel::Update);
    connect(authenticator, &UserAuthenticator::NextCheckChanged, this, &OfflineLabel::Update);
    Update();
}

QString OfflineLabel::TextFor(int nextCheckInMs) {
    const QString offline = QStringLiteral("Offline \u2014 ");
    if (nextCheckInMs <= 0)
        return offline + QStringLiteral("checking again now");
    const int seconds = (nextCheckInMs + 999) / 1000;
    if (seconds < 60)
        return offline + QStringLiteral("trying again in %1 s").arg(seconds);
    return offline + QStringLiteral("trying again in %1 min").arg((seconds + 59) / 60);
}

void OfflineLabel::Update() {
    const bool offline = mAuthenticator->IsOffline();
    setVisible(offline);
    if (!offline) {
        mTick->stop();
        return;
    }
    setText(TextFor(mAuthenticator->NextCheckInMs()));
    if (!mTick->isActive())
        mTick->start();
}
