#pragma once

#include "playback/PlayerContainer.h"

// Stands in for a player this build does not have: shows black and gives the segment up after
// the give-up time, as for a segment that cannot be played.
class PlaceholderContainer : public PlayerContainer {
    Q_OBJECT
public:
    explicit PlaceholderContainer(QWidget* parent = nullptr);

protected:
    void StatusCheckTimer_Action() override;
};
