/*
 * Keeps one weak pointer per player kind, so a slot reads null by itself once its player is
 * deleted; None maps to no slot, so Set and Close do nothing for it and Of returns null.
 */
#include "playback/PlayerSlots.h"

QPointer<PlayerContainer>* PlayerSlots::slot(Player which) {
    switch (which) {
    case Player::File:
        return &mFile;
    case Player::ZUNO:
        return &mServiceVideo;
    case Player::YouTube:
        return &mYouTube;
    case Player::None:
        break;
    }
    return nullptr;
}

PlayerContainer* PlayerSlots::Of(Player which) const {
    switch (which) {
    case Player::File:
        return mFile;
    case Player::ZUNO:
        return mServiceVideo;
    case Player::YouTube:
        return mYouTube;
    case Player::None:
        break;
    }
    return nullptr;
}

void PlayerSlots::Set(Player which, PlayerContainer* player) {
    if (QPointer<PlayerContainer>* entry = slot(which))
        *entry = player;
}

// Clears each slot that holds this player, whichever kind it was set under.
void PlayerSlots::Forget(const PlayerContainer* player) {
    for (QPointer<PlayerContainer>* entry : {&mFile, &mServiceVideo, &mYouTube})
        if (*entry == player)
            *entry = nullptr;
}

void PlayerSlots::Close(Player which) {
    QPointer<PlayerContainer>* entry = slot(which);
    if (!entry)
        return;
    // Cleared first: closing may hand the player back, which must find nothing to clear.
    QPointer<PlayerContainer> player = *entry;
    *entry = nullptr;
    if (player)
        player->close();
}

void PlayerSlots::CloseAll() {
    for (Player which : {Player::File, Player::ZUNO, Player::YouTube})
        Close(which);
}

bool PlayerSlots::IsEmpty() const {
    // Also true once the players were deleted, since their pointers then read null.
    return !mFile && !mServiceVideo && !mYouTube;
}
