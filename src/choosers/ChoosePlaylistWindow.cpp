/*
 * Fills the premade-playlist chooser in two requests: the list of playlists, fetched at
 * construction, fills the popup, and choosing one reloads the segment model from that playlist's
 * text. The selected segment is previewed from the education or marketing folder according to its
 * kind. OK replaces the user's whole playlist with the model's text and closes.
 */
#include "choosers/ChoosePlaylistWindow.h"

#include "choosers/ChooserList.h"
#include "choosers/ChooserLists.h"
#include "choosers/ChooserPreview.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"
#include "widgets/ProgressWheel.h"

#include <QComboBox>
#include <QSignalBlocker>

// Built once, on the first call, and returned by reference for the list request's alert.
const QString& ChoosePlaylistWindow::ListAlert() {
    static const QString text =
        QStringLiteral("Could not get list of playlists from Brenlow server. Please check your "
                       "Internet connection and try again.");
    return text;
}

const QString& ChoosePlaylistWindow::PlaylistAlert() {
    static const QString text = QStringLiteral(
        "Could not get list of videos for this playlist from Brenlow server. Please check your "
        "Internet connection and try again.");
    return text;
}

// Only the title shows; the rows keep all twelve cells, so OK hands on the QR settings.
ChoosePlaylistWindow::ChoosePlaylistWindow(const ServiceContext& context, PlaylistEditing* playlist,
                                           QWidget* parent)
    : ListPreviewSheet(context, playlist, parent, QStringLiteral("ChoosePlaylistWindow"),
                       QStringLiteral("Premade Playlists"),
                       QStringLiteral("Select a Premade Playlist:"), new PlaylistModel(),
                       Segment::Title),
      mSegments(static_cast<PlaylistModel*>(Listbox1()->model())) {
    mGetPlaylistList =
        AddConnection(QStringLiteral("GetPlaylistList"), ListAlert(), false,
                      [this](const QByteArray& body) { return OnGetPlaylistListAnswer(body); });
    mGetPlaylist =
        AddConnection(QStringLiteral("GetPlaylist"), PlaylistAlert(), false,
                      [this](const QByteArray& body) { return OnGetPlaylistAnswer(body); });
    Get(mGetPlaylistList, QStringLiteral("/api/list-playlist"));
}

bool ChoosePlaylistWindow::OnGetPlaylistListAnswer(const QByteArray& body) {
    const Outcome<QList<ChooserLists::Entry>> read = ChooserLists::NamesAndIds(body);
    if (!read)
        return false;
    const QList<ChooserLists::Entry>& entries = read.Value();
    {
        // Blocked while filling, so the first addItem, which makes that item current, does not
        // start a fetch; ending at -1 lets setCurrentIndex(0) below emit a real change.
        const QSignalBlocker quiet(PopupMenu1());
        for (const ChooserLists::Entry& entry : std::as_const(entries))
            PopupMenu1()->addItem(ChooserLists::ShownText(entry.name), entry.tag);
        PopupMenu1()->setCurrentIndex(-1);
    }
    PopupMenu1()->setEnabled(true);
    // With no playlists nothing will fetch or end loading, so the wheel is hidden here and the
    // popup stays enabled but empty.
    if (entries.isEmpty()) {
        ProgressWheel1()->hide(); // nothing to choose from
        return true;
    }
    // Choosing the first playlist fetches its segments at once.
    PopupMenu1()->setCurrentIndex(0);
    return true;
}

void ChoosePlaylistWindow::OnListMenuChange() {
    const int row = PopupMenu1()->currentIndex();
    if (row < 0)
        return;
    BeginLoading();
    // An empty text empties the model first, so a failed fetch shows no segments of the previous
    // playlist.
    mSegments->LoadPlaylistText(QString());
    Get(mGetPlaylist, ChooserLists::PlaylistPath(PopupMenu1()->itemData(row).toString()));
}

bool ChoosePlaylistWindow::OnGetPlaylistAnswer(const QByteArray& body) {
    const Outcome<QString> content = ChooserLists::PlaylistContent(body);
    if (!content)
        return false;
    mSegments->LoadPlaylistText(content.Value());
    // A final line end or a blank line would show as an empty segment.
    mSegments->RemoveEmptyRows();
    // An empty playlist would empty the user's playlist: nothing to load then.
    EndLoading(mSegments->HasSegments());
    return true;
}

Segment ChoosePlaylistWindow::PreviewRow(int row) const {
    // Education videos come from the education folder, every other kind from the marketing one.
    const Segment& segment = mSegments->At(row);
    // Any kind other than the Education text, an empty cell included, previews from the marketing
    // folder.
    const bool education =
        segment.Cell(Segment::Kind) == QLatin1String(Segment::KindText::Education);
    return Segment::ServiceVideo(education ? Segment::Type::Education : Segment::Type::Marketing,
                                 segment.SourceText(), segment.TitleText());
}

void ChoosePlaylistWindow::OnOkButton() {
    // With no segments OK does nothing and the window stays open.
    if (!mSegments->HasSegments())
        return;
    PreviewBox()->Stop();
    Playlist()->ReplacePlaylist(mSegments->PlaylistText());
    accept();
}
