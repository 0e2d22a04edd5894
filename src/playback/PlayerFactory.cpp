/*
 * Builds the player for a row from the player kind its type maps to: a file player that gets the
 * row's source as its path, a service-video player that gets it as its video ID, or a YouTube
 * player. Each player made then gets the context's clock, its preview flag and the row's volume,
 * and the caller embeds and starts it.
 */
#include "playback/PlayerFactory.h"

#include "base/ServiceContext.h"
#include "playback/FileContainer.h"
#include "playback/QRColor.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"

namespace PlayerFactory {

PlayerContainer* Create(const ServiceContext& context, const Segment& segment, Use use) {
    const bool preview = use == Use::Preview;
    const Segment::Type type = segment.KindType();
    PlayerContainer* player = nullptr;
    switch (SegmentSequence::PlayerFor(type)) {
    case SegmentSequence::Player::File: {
        auto* file = new FileContainer();
        file->SetMovieStatus(MovieWatch::NotStarted);
        file->SetFilePath(segment.SourceText());
        player = file;
        break;
    }
    case SegmentSequence::Player::ZUNO: {
        auto* zuno = new ServiceVideoContainer(context);
        zuno->SetMovieStatus(MovieWatch::NotStarted);
        zuno->SetVideoID(segment.SourceText());
        // Only marketing rows get the marketing flag and possibly a QR code; other service rows
        // play without either.
        if (type == Segment::Type::Marketing) {
            zuno->SetMarketing(true);
            // A preview shows no QR code; only a segment with a QR type carries its settings.
            const Segment::QRCode& code = segment.QR();
            if (!preview && code.type > 0) {
                QRSettings qr;
                qr.type = code.type;
                qr.left = code.left;
                qr.top = code.top;
                qr.width = code.width;
                const QRColor::Pair colours = QRColor::ParsePair(code.foreColor, code.backColor);
                qr.foreColor = colours.fore;
                qr.backColor = colours.back;
                qr.content = code.text;
                zuno->SetQR(qr);
            }
        }
        player = zuno;
        break;
    }
    case SegmentSequence::Player::YouTube: {
        auto* youTube = new YouTubeContainer(context);
        youTube->SetVideoID(segment.SourceText());
        player = youTube;
        break;
    }
    case SegmentSequence::Player::None:
        // Returns before the common setup below, which would otherwise dereference a null player.
        return nullptr;
    }
    // The player keeps a pointer to this clock, so the context's clock must outlive the player.
    player->SetClock(context.clock);
    player->SetIsPreview(preview);
    player->SetVolume(segment.VolumeLevel());
    return player;
}

} // namespace PlayerFactory
