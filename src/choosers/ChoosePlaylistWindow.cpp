#include "choosers/ChoosePlaylistWindow.h"

#include "account/ProgressWheel.h"
#include "choosers/ChooserList.h"
#include "choosers/ChooserLists.h"
#include "choosers/ChooserPreview.h"
#include "editor/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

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

ChoosePlaylistWindow::ChoosePlaylistWindow(PlaylistEditing* playlist, QWidget* parent)
    : ChooserSheet(playlist, parent, QStringLiteral("ChoosePlaylistWindow"), QSize(800, 386),
                   QStringLiteral("Premade Playlists")),
      mSegments(new PlaylistModel(this)) {
    AddLabel(QStringLiteral("Label1"), QStringLiteral("Select a Premade Playlist:"),
             QRect(36, 36, 176, 20));
    mProgressWheel1 = AddWheel(QRect(290, 40, 16, 16));

    mPopupMenu1 = new QComboBox(this);
    mPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mPopupMenu1->setGeometry(36, 66, 270, 26);
    mPopupMenu1->setEnabled(false);
    connect(mPopupMenu1, &QComboBox::currentIndexChanged, this,
            &ChoosePlaylistWindow::PopupMenu1_Change);

    // Only the title shows; the rows keep all twelve cells, so OK hands on the QR settings.
    mListbox1 = new ChooserList(mSegments, Segment::Title, QRect(36, 100, 270, 218), this);
    mListbox1->setEnabled(false);
    connect(mListbox1, &ChooserList::Change, this, &ChoosePlaylistWindow::Listbox1_Change);

    AddLabel(QStringLiteral("Label2"), QStringLiteral("Preview:"), QRect(318, 36, 209, 20));
    mPreviewBox = new ChooserPreview(QRect(318, 68, 446, 250), this);
    connect(mPreviewBox, &ChooserPreview::MouseDown, this,
            &ChoosePlaylistWindow::PreviewBox_MouseDown);

    mPushButton1 =
        AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"), QRect(36, 330, 88, 28));
    mPushButton2 =
        AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"), QRect(676, 330, 88, 28));
    mPushButton2->setEnabled(false);
    mPushButton2->setDefault(true);
    connect(mPushButton1, &QPushButton::clicked, this, &ChoosePlaylistWindow::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &ChoosePlaylistWindow::PushButton2_Action);

    mGetPlaylistList = AddConnection(
        QStringLiteral("GetPlaylistList"), ListAlert(), false,
        [this](const QByteArray& body) { return GetPlaylistList_ContentReceived(body); });
    mGetPlaylist =
        AddConnection(QStringLiteral("GetPlaylist"), PlaylistAlert(), false,
                      [this](const QByteArray& body) { return GetPlaylist_ContentReceived(body); });
    Get(mGetPlaylistList, QStringLiteral("/api/list-playlist"));
}

bool ChoosePlaylistWindow::GetPlaylistList_ContentReceived(const QByteArray& body) {
    QList<ChooserLists::Entry> entries;
    if (ChooserLists::NamesAndIds(body, &entries) != ChooserLists::Parse::Ok)
        return false;
    {
        const QSignalBlocker quiet(mPopupMenu1);
        for (const ChooserLists::Entry& entry : std::as_const(entries))
            mPopupMenu1->addItem(entry.name, entry.tag);
        mPopupMenu1->setCurrentIndex(-1);
    }
    mPopupMenu1->setEnabled(true);
    if (entries.isEmpty()) {
        mProgressWheel1->hide(); // nothing to choose from
        return true;
    }
    // Choosing the first playlist fetches its segments at once.
    mPopupMenu1->setCurrentIndex(0);
    return true;
}

void ChoosePlaylistWindow::PopupMenu1_Change() {
    const int row = mPopupMenu1->currentIndex();
    if (row < 0)
        return;
    mProgressWheel1->show();
    mPushButton2->setEnabled(false);
    mListbox1->setEnabled(false);
    mPopupMenu1->setEnabled(false);
    // The list empties, and with its selection goes a running preview.
    mSegments->LoadPlaylistText(QString());
    Listbox1_Change(-1);
    Get(mGetPlaylist, ChooserLists::PlaylistPath(mPopupMenu1->itemData(row).toString()));
}

bool ChoosePlaylistWindow::GetPlaylist_ContentReceived(const QByteArray& body) {
    QString content;
    if (ChooserLists::PlaylistContent(body, &content) != ChooserLists::Parse::Ok)
        return false;
    mSegments->LoadPlaylistText(content);
    // A final line end or a blank line would show as an empty segment.
    mSegments->RemoveEmptyRows();
    mListbox1->setEnabled(true);
    mPopupMenu1->setEnabled(true);
    // An empty playlist would empty the user's playlist: nothing to load then.
    mPushButton2->setEnabled(mSegments->RowCount() > 0);
    mListbox1->SelectRow(0);
    mProgressWheel1->hide();
    return true;
}

void ChoosePlaylistWindow::Listbox1_Change(int row) {
    mPreviewBox->Stop();
    mPreviewBox->SetSelected(row >= 0);
}

void ChoosePlaylistWindow::PreviewBox_MouseDown() {
    mPreviewBox->Stop();
    const int row = mListbox1->SelectedRow();
    if (row < 0)
        return;
    // Education videos come from the education folder, every other kind from the marketing one.
    const bool education = mSegments->Cell(row, Segment::Kind) == QLatin1String(Segment::Education);
    mPreviewBox->Play(
        {education ? QLatin1String(Segment::Education) : QLatin1String(Segment::Marketing),
         mSegments->Cell(row, Segment::Source), QString(), mSegments->Cell(row, Segment::Title),
         QStringLiteral("100")});
}

void ChoosePlaylistWindow::PushButton2_Action() {
    if (mSegments->RowCount() == 0)
        return;
    mPreviewBox->Stop();
    Playlist()->ReplacePlaylist(mSegments->PlaylistText());
    accept();
}

void ChoosePlaylistWindow::Closing() {
    mPreviewBox->Stop();
}
