// Playlist text as the preferences, a dropped document or a premade playlist hands it over.
#include "FuzzSupport.h"
#include "playlist/PlaylistModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    const QString text = QString::fromUtf8(Fuzz::Bytes(data, size));

    PlaylistModel model;
    model.LoadPlaylistText(text);
    for (int row = 0; row < model.RowCount(); ++row) {
        FUZZ_CHECK(model.Row(row).size() == Segment::ColumnCount);
        for (int column = 0; column < Segment::ColumnCount; ++column) {
            const QString cell = model.Cell(row, column);
            FUZZ_CHECK(!cell.contains(QLatin1Char('\n')));
            FUZZ_CHECK(!cell.contains(QLatin1Char('\t')));
            FUZZ_CHECK(!cell.contains(QLatin1Char('\r')));
            Segment::Number(cell);
            Segment::Integer(cell);
        }
        // What the program acts on is what the text says.
        const Segment& segment = model.At(row);
        FUZZ_CHECK(segment.KindType() == Segment::TypeOf(model.Cell(row, Segment::Kind)));
        FUZZ_CHECK(segment.VolumeLevel() == Segment::Integer(model.Cell(row, Segment::Volume)));
        FUZZ_CHECK(segment.QR().type == Segment::Integer(model.Cell(row, Segment::QRType)));
        FUZZ_CHECK(segment == Segment::FromCells(model.Row(row)));
    }
    // What is stored must read back as the same playlist.
    const QString stored = model.PlaylistText();
    PlaylistModel again;
    again.LoadPlaylistText(stored);
    FUZZ_CHECK(again.PlaylistText() == stored);

    model.RemoveEmptyRows();
    for (int row = 0; row < model.RowCount(); ++row)
        FUZZ_CHECK(!model.Cell(row, Segment::Kind).isEmpty());
    Segment::NormalizeLineEnds(text);
    return 0;
}
