#include "playback/PlayerFactory.h"

#include "editor/PlaylistModel.h"
#include "playback/FileContainer.h"
#include "playback/PlaceholderContainer.h"

namespace PlayerFactory {

PlayerContainer* Create(const QStringList& row, Use use) {
    const auto cell = [&row](int column) { return row.value(column); };
    const bool preview = use == Use::Preview;
    const int kind = Segment::Integer(cell(Segment::Kind));
    PlayerContainer* player = nullptr;
    switch (kind) {
    case 0: {
        auto* file = new FileContainer();
        file->SetMovieStatus(MovieWatch::NotStarted);
        file->SetFilePath(cell(Segment::Source));
        player = file;
        break;
    }
    case 1:
    case 2:
    case 3:
        // Service and YouTube players: until they exist, the segment is given up like one
        // that does not play, and there is nothing to preview.
        if (preview)
            return nullptr;
        player = new PlaceholderContainer();
        break;
    default:
        return nullptr;
    }
    player->SetIsPreview(preview);
    player->SetVolume(Segment::Integer(cell(Segment::Volume)));
    return player;
}

} // namespace PlayerFactory
