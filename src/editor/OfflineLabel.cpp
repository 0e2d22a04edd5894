/*
 * Shows a yellow plain-text line with the time until the next sign-in check while the
 * authenticator reports offline, and under it a flat "Try now" button that calls the
 * authenticator's CheckNow. Update does all the refreshing: it runs at construction, on the
 * authenticator's offline and next-check signals, and on each tick of a one-second timer, which it
 * keeps running only while offline.
 */
#include "editor/OfflineLabel.h"

#include "account/UserAuthenticator.h"

#include <QPushButton>
#include <QTimer>

OfflineLabel::OfflineLabel(UserAuthenticator* authenticator, QWidget* parent)
    : QLabel(parent), mAuthenticator(authenticator), mTick(new QTimer(this)),
      mTryNow(new QPushButton(QStringLiteral("Try now"), this)) {
    setObjectName(QStringLiteral("OfflineLabel"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // By class, so the colour does not reach the button's own style below.
    setStyleSheet(QStringLiteral(
        "OfflineLabel { color: #ffcc66; }"
        "QPushButton { color: #ffcc66; text-decoration: underline; border: 1px solid transparent;"
        " background: transparent; padding: 0 2px; }"
        "QPushButton:focus { border: 1px dotted #ffcc66; }"));
    // A link in looks, a button for the keyboard: Tab reaches it, Space and Enter press it.
    mTryNow->setObjectName(QStringLiteral("OfflineTryNowButton"));
    mTryNow->setAccessibleName(QStringLiteral("Try now"));
    mTryNow->setToolTip(QStringLiteral("Check the connection to the Brenlow service now"));
    mTryNow->setFlat(true);
    mTryNow->setAutoDefault(false);
    mTryNow->setFocusPolicy(Qt::StrongFocus);
    mTryNow->setCursor(Qt::PointingHandCursor);
    connect(mTryNow, &QPushButton::clicked, authenticator, &UserAuthenticator::CheckNow);
    // The countdown moves on by itself while the mark shows.
    mTick->setInterval(1000);
    connect(mTick, &QTimer::timeout, this, &OfflineLabel::Update);
    connect(authenticator, &UserAuthenticator::OfflineChanged, this, &OfflineLabel::Update);
    connect(authenticator, &UserAuthenticator::NextCheckChanged, this, &OfflineLabel::Update);
    Update();
}

QString OfflineLabel::TextFor(int nextCheckInMs) {
    const QString offline = QStringLiteral("Offline \u2014 ");
    // Zero or less means the check is due or already running, so no countdown is shown.
    if (nextCheckInMs <= 0)
        return offline + QStringLiteral("checking again now");
    // Rounds up to whole seconds so the label never shows 0 s while time remains: 1 ms gives 1 s,
    // and 40,001 ms gives 41 s.
    const int seconds = (nextCheckInMs + 999) / 1000;
    if (seconds < 60)
        return offline + QStringLiteral("trying again in %1 s").arg(seconds);
    // From a full minute on, minutes are rounded up too: 60 s gives 1 min, and 90 s gives (90 +
    // 59) / 60 = 2 min.
    return offline + QStringLiteral("trying again in %1 min").arg((seconds + 59) / 60);
}

void OfflineLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    const int width = mTryNow->sizeHint().width();
    // Places the button on the second line, 2 px below the text line and as wide as its own size
    // hint.
    mTryNow->setGeometry(0, LineHeight + 2, width, LineHeight);
}

void OfflineLabel::Update() {
    const bool offline = mAuthenticator->IsOffline();
    // Hides the whole label, and so the button, as soon as the check succeeds.
    setVisible(offline);
    if (!offline) {
        mTick->stop();
        return;
    }
    setText(TextFor(mAuthenticator->NextCheckInMs()));
    if (!mTick->isActive())
        mTick->start();
}
