/*
 * Shows one line of text and one button about the followed playlist, kept current by
 * PlaylistFollower signals. Update picks one of three states: following (the name and Stop
 * Following), ended by itself (the stored reason and OK), or hidden. OnStopped fills mStoppedText
 * and OnButton stops following or dismisses that text, and each then calls Update.
 */
#include "editor/FollowLine.h"

#include "base/OutsideText.h"
#include "choosers/PlaylistFollower.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString Quoted(const QString& name) {
    return QStringLiteral("\u201c") + OutsideText::Shown(name) + QStringLiteral("\u201d");
}
} // namespace

FollowLine::FollowLine(PlaylistFollower* follower, QWidget* parent)
    : QWidget(parent), mFollower(follower), mLabel(new QLabel(this)),
      mButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("FollowLine"));
    mLabel->setObjectName(QStringLiteral("FollowLabel"));
    // Plain text, so a name or reason containing angle brackets shows as written and not as
    // markup.
    mLabel->setTextFormat(Qt::PlainText);
    mLabel->setWordWrap(true);
    mLabel->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 170);"));
    mButton->setObjectName(QStringLiteral("StopFollowingButton"));
    mButton->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(mLabel);
    layout->addWidget(mButton, 0, Qt::AlignLeft);
    layout->addStretch();
    connect(mButton, &QPushButton::clicked, this, &FollowLine::OnButton);
    connect(mFollower, &PlaylistFollower::FollowingChanged, this, &FollowLine::Update);
    connect(mFollower, &PlaylistFollower::Stopped, this, &FollowLine::OnStopped);
    // Run once here so the first visibility matches the follower's state before any signal
    // arrives.
    Update();
}

void FollowLine::Update() {
    if (mFollower->IsFollowing()) {
        // Cleared so that, once following ends by hand later, the line hides instead of showing an
        // old reason.
        mStoppedText.clear();
        mLabel->setText(QStringLiteral("This screen follows the cloud playlist ") +
                        Quoted(mFollower->Followed().name) + u'.');
        mButton->setText(QStringLiteral("Stop Following"));
        mButton->setAccessibleName(QStringLiteral("Stop following the cloud playlist"));
        show();
        return;
    }
    if (!mStoppedText.isEmpty()) {
        mLabel->setText(mStoppedText);
        mButton->setText(QStringLiteral("OK"));
        mButton->setAccessibleName(QStringLiteral("Dismiss"));
        show();
        return;
    }
    hide();
}

void FollowLine::OnStopped(const QString& name, const QString& reason) {
    // With name "Lobby" and reason "It was deleted." the line reads: This screen no longer follows
    // “Lobby”. It was deleted. The last copy plays on.
    mStoppedText = QStringLiteral("This screen no longer follows ") + Quoted(name) +
                   QStringLiteral(". ") + reason + QStringLiteral(" The last copy plays on.");
    Update();
}

void FollowLine::OnButton() {
    // In the OK state nothing is followed, so the press only clears the text and Update hides the
    // line.
    if (mFollower->IsFollowing())
        mFollower->Stop();
    mStoppedText.clear();
    Update();
}
