// A playlist file as Import and an opened document read it: from disk, then into the list.
#include "FuzzSupport.h"
#include "playlist/PlaylistFiles.h"
#include "playlist/PlaylistModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::App();
    static const QString path = Fuzz::ScratchPath(QStringLiteral("import.rmpl"));
    if (!Fuzz::WriteFile(path, Fuzz::Bytes(data, size)))
        return 0;

    const Outcome<QString> text = PlaylistFiles::Read(path);
    FUZZ_CHECK(!text.IsMissing());
    PlaylistModel model;
    if (text)
        model.LoadPlaylistText(Segment::NormalizeLineEnds(text.Value()));
    model.RemoveEmptyRows();

    // Export and import again: the same rows.
    const QString exported = model.PlaylistText();
    FUZZ_CHECK(PlaylistFiles::Write(path, exported));
    const Outcome<QString> back = PlaylistFiles::Read(path);
    FUZZ_CHECK(back.Ok());
    PlaylistModel again;
    again.LoadPlaylistText(Segment::NormalizeLineEnds(back.ValueOr(QString())));
    again.RemoveEmptyRows();
    FUZZ_CHECK(again.PlaylistText() == exported);
    return 0;
}
