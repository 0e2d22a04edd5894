#include "playback/PlayerFactory.h"

#include "base/ServiceContext.h"
#include "playback/FileContainer.h"
#include "playback/QRColor.h"
#include "playback/ServiceVideoContainer.h"
#include "playback/YouTubeContainer.h"
#include "playlist/PlaylistModel.h"

namespace PlayerFactory {

PlayerContainer* Create(const ServiceContext& context, const QStringList& row, Use use) {
    const auto cell = [&row](int column) { return row.value(column); };
    const bool preview = use == Use::Preview;
    const Segment::Type type = Segment::TypeOf(cell(Segment::Kind));
    PlayerContainer* player = nullptr;
    switch (SegmentSequence::PlayerFor(type)) {
    case SegmentSequence::Player::File: {
        auto* file = new FileContainer();
        file->SetMovieStatus(MovieWatch::NotStarted);
        file->SetFilePath(cell(Segment::Source));
        player = file;
        break;
    }
    case SegmentSequence::Player::ZUNO: {
        auto* zuno = new ServiceVideoContainer(context);
        zuno->SetMovieStatus(MovieWatch::NotStarted);
        zuno->SetVideoID(cell(Segment::Source));
        if (type == Segment::Type::Marketing) {
            zuno->SetMarketing(true);
            // A preview shows no QR code; only a segment with a QR type carries its settings.
            const int qrType = Segment::Integer(cell(Segment::QRType));
            if (!preview && qrType > 0) {
                QRSettings qr;
                qr.type = qrType;
                qr.left = Segment::Number(cell(Segment::QRLeft));
                qr.top = Segment::Number(cell(Segment::QRTop));
                qr.width = Segment::Number(cell(Segment::QRWidth));
                const QRColor::Pair colours =
                    QRColor::ParsePair(cell(Segment::QRForeColor), cell(Segment::QRBackColor));
                qr.foreColor = colours.fore;
                qr.backColor = colours.back;
                qr.content = cell(Segment::QRText);
                zuno->SetQR(qr);
            }
        }
        player = zuno;
        break;
    }
    case SegmentSequence::Player::YouTube: {
        auto* youTube = new YouTubeContainer(context);
        youTube->SetVideoID(cell(Segment::Source));
        player = youTube;
        break;
    }
    case SegmentSequence::Player::None:
        return nullptr;
    }
    player->SetClock(context.clock);
    player->SetIsPreview(preview);
    player->SetVolume(Segment::Integer(cell(Segment::Volume)));
    return player;
}

} // namespace PlayerFactory
