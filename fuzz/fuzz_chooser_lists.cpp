// The content choosers' list answers: education and greeting names with slugs, marketing
// categories and premade playlists with ids, marketing videos with their QR cells, and a premade
// playlist's content. The first byte picks the reader; the rest is the body.
#include "FuzzSupport.h"
#include "choosers/ChooserLists.h"

namespace {

void CheckEntries(const QList<ChooserLists::Entry>& entries, bool ids) {
    for (const ChooserLists::Entry& entry : entries) {
        if (!ids)
            continue;
        const QString videos = ChooserLists::VideoListPath(entry.tag);
        FUZZ_CHECK(videos.isEmpty() ||
                   Fuzz::OneSegmentUnder(videos, QStringLiteral("/api/list-marketing/")));
        FUZZ_CHECK(Fuzz::OneSegmentUnder(ChooserLists::PlaylistPath(entry.tag),
                                         QStringLiteral("/api/list-playlist/")) ||
                   entry.tag.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    if (size == 0)
        return 0;
    const QByteArray body = Fuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        if (const auto entries = ChooserLists::NamesAndSlugs(body))
            CheckEntries(entries.Value(), false);
        break;
    case 1:
        if (const auto entries = ChooserLists::NamesAndIds(body))
            CheckEntries(entries.Value(), true);
        break;
    case 2: {
        const Outcome<QList<QStringList>> rows = ChooserLists::Videos(body);
        if (!rows)
            break;
        for (const QStringList& row : rows.Value()) {
            FUZZ_CHECK(row.size() == ChooserLists::VideoColumnCount);
            FUZZ_CHECK(ChooserLists::QRTypeOf(row) >= 0);
            const Segment segment = ChooserLists::MarketingSegment(row);
            FUZZ_CHECK(segment.KindType() == Segment::Type::Marketing &&
                       segment.Cell(Segment::Kind) == QLatin1String("3"));
        }
        break;
    }
    default: {
        if (const Outcome<QString> content = ChooserLists::PlaylistContent(body))
            FUZZ_CHECK(!content.Value().contains(u'\r'));
        break;
    }
    }
    return 0;
}
