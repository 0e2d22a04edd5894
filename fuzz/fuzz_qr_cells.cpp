// The QR cells of a marketing row: two colours and the placement fractions, as text from the
// service or from a playlist file, and the window they are placed over.
#include "FuzzSupport.h"
#include "playback/QRColor.h"
#include "playback/QRPlacement.h"
#include "playlist/PlaylistModel.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    // Cells separated by tabs: fore colour, back colour, left, top, width, then the window's
    // x, y, width and height.
    const QStringList cells = QString::fromUtf8(Fuzz::Bytes(data, size)).split(QLatin1Char('\t'));
    const auto cell = [&](int i) { return i < cells.size() ? cells.at(i) : QString(); };

    for (int i = 0; i < 2; ++i)
        if (const auto colour = QRColor::Parse(cell(i)))
            FUZZ_CHECK(colour.Value() <= 0xFFFFFFu);
    const QRColor::Pair pair = QRColor::ParsePair(cell(0), cell(1));
    FUZZ_CHECK(pair.fore <= 0xFFFFFFu && pair.back <= 0xFFFFFFu);

    // A window on some screen: within a few million pixels of the origin.
    const QRect window(qBound(-(1 << 22), Segment::Integer(cell(5)), 1 << 22),
                       qBound(-(1 << 22), Segment::Integer(cell(6)), 1 << 22),
                       qBound(0, Segment::Integer(cell(7)), 1 << 16),
                       qBound(0, Segment::Integer(cell(8)), 1 << 16));
    const QRect placed = QRPlacement::Place(window, Segment::Number(cell(2)),
                                            Segment::Number(cell(3)), Segment::Number(cell(4)));
    FUZZ_CHECK(placed.width() == placed.height() && placed.width() >= 0);
    // Whatever the cells say, the square stays on the playback window.
    FUZZ_CHECK(placed.left() >= window.left() && placed.top() >= window.top());
    FUZZ_CHECK(qint64(placed.left()) + placed.width() <= qint64(window.left()) + window.width() &&
               qint64(placed.top()) + placed.height() <= qint64(window.top()) + window.height());
    return 0;
}
