#pragma once

#include "playback/SegmentSequence.h"

#include "playlist/Segment.h"

class PlayerContainer;
struct ServiceContext;

// Makes the player for a segment row, set up from the row as the playback
// window or a preview wants it; nullptr for a Kind that has no player. Not yet embedded or
// started: the caller embeds it and calls Start(). A preview never gets the QR settings.
namespace PlayerFactory {
enum class Use { Playback, Preview };
// `context` is kept by the caller for the player's life.
PlayerContainer* Create(const ServiceContext& context, const Segment& segment, Use use);
} // namespace PlayerFactory
