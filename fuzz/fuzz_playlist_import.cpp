// A playlist file as Import and an opened document read it: from disk, then into the list.
#include "FuzzSupport.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    static const QString path = Fuzz::ScratchPath(QStringLiteral("import.rmpl"));
    if (!Fuzz::WriteFile(path, Fuzz::Bytes(data, size)))
        return 0;

    QString text;
    const PlaylistFiles::ReadResult result = PlaylistFiles::Read(path, &text);
    FUZZ_CHECK(result != PlaylistFiles::ReadResult::Missing);
    PlaylistModel model;
    if (result == PlaylistFiles::ReadResult::Read)
        model.LoadPlaylistText(Segment::NormalizeLineEnds(text));
    model.RemoveEmptyRows();

    // Export and import again: the same rows.
    const QString exported = model.PlaylistText();
    FUZZ_CHECK(PlaylistFiles::Write(path, exported));
    QString back;
    FUZZ_CHECK(PlaylistFiles::Read(path, &back) == PlaylistFiles::ReadResult::Read);
    PlaylistModel again;
    again.LoadPlaylistText(Segment::NormalizeLineEnds(back));
    again.RemoveEmptyRows();
    FUZZ_CHECK(again.PlaylistText() == exported);
    return 0;
}
