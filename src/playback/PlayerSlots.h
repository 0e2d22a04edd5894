#pragma once

#include "playback/PlayerContainer.h"
#include "playback/SegmentSequence.h"

#include <QPointer>

// The current player of each kind, as the playback window and the preview pane hold them: at most
// one is set in normal running. An entry turns null by itself when its player is deleted.
class PlayerSlots {
public:
    using Player = SegmentSequence::Player;

    PlayerContainer* Of(Player which) const;
    void Set(Player which, PlayerContainer* player);
    // Clears whichever entry refers to `player`.
    void Forget(const PlayerContainer* player);
    // Closes the player of `which`, if any, and clears its entry.
    void Close(Player which);
    void CloseAll();
    bool IsEmpty() const;

private:
    QPointer<PlayerContainer>* slot(Player which);

    QPointer<PlayerContainer> mFile;
    QPointer<PlayerContainer> mServiceVideo;
    QPointer<PlayerContainer> mYouTube;
};
