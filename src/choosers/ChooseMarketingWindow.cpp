/*
 * Fills the marketing chooser in two requests: the category list, fetched at construction, fills
 * the popup, and choosing a category clears the video model and fetches that category's videos
 * into it. The selected row is previewed as a marketing segment without QR settings. OK appends
 * the row's full segment and, for QR types 1 and 2, opens a link or Wi-Fi dialog on it, closing
 * the chooser when that dialog finishes.
 */
#include "choosers/ChooseMarketingWindow.h"

#include "choosers/ChooserList.h"
#include "choosers/ChooserLists.h"
#include "choosers/ChooserPreview.h"
#include "choosers/QRHyperlinkWindow.h"
#include "choosers/QRWifiWindow.h"
#include "playlist/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStandardItemModel>

// Built once, on the first call, and returned by reference for the category request's alert.
const QString& ChooseMarketingWindow::CategoriesAlert() {
    static const QString text = QStringLiteral(
        "Could not get list of marketing categories from Brenlow server. Please check your "
        "Internet connection and try again.");
    return text;
}

const QString& ChooseMarketingWindow::VideosAlert() {
    static const QString text = QStringLiteral(
        "Could not get list of videos for this category from Brenlow server. Please check your "
        "Internet connection and try again.");
    return text;
}

// The list shows only the Name column of a model holding every video cell; mVideos is that same
// model read back from the list, so the whole row is at hand for OK.
ChooseMarketingWindow::ChooseMarketingWindow(const ServiceContext& context,
                                             PlaylistEditing* playlist, QWidget* parent)
    : ListPreviewSheet(context, playlist, parent, QStringLiteral("ChooseMarketingWindow"),
                       QStringLiteral("Marketing Video Selector"), QStringLiteral("Category:"),
                       new QStandardItemModel(0, ChooserLists::VideoColumnCount),
                       ChooserLists::Name),
      mVideos(static_cast<QStandardItemModel*>(Listbox1()->model())) {
    mGetCategoryList =
        AddConnection(QStringLiteral("GetCategoryList"), CategoriesAlert(), false,
                      [this](const QByteArray& body) { return OnGetCategoryListAnswer(body); });
    mGetVideoList =
        AddConnection(QStringLiteral("GetVideoList"), VideosAlert(), false,
                      [this](const QByteArray& body) { return OnGetVideoListAnswer(body); });
    Get(mGetCategoryList, QStringLiteral("/api/list-marketing"));
}

// Cells in column order; a row outside the model gives empty strings, because its index is
// invalid.
QStringList ChooseMarketingWindow::Video(int row) const {
    QStringList cells;
    for (int column = 0; column < ChooserLists::VideoColumnCount; ++column)
        cells << mVideos->index(row, column).data().toString();
    return cells;
}

bool ChooseMarketingWindow::OnGetCategoryListAnswer(const QByteArray& body) {
    const Outcome<QList<ChooserLists::Entry>> read = ChooserLists::NamesAndIds(body);
    if (!read)
        return false;
    const QList<ChooserLists::Entry>& entries = read.Value();
    {
        // Adding the first item to an empty combo box makes it current, which would fire the
        // change handler mid-fill; blocking signals and ending at -1 makes the later
        // setCurrentIndex(0) a real change that emits once.
        const QSignalBlocker quiet(PopupMenu1());
        // Tagged "0" and always first, even when the answer lists no categories.
        PopupMenu1()->addItem(QStringLiteral("Added Recently"), QStringLiteral("0"));
        for (const ChooserLists::Entry& entry : std::as_const(entries))
            PopupMenu1()->addItem(ChooserLists::ShownText(entry.name), entry.tag);
        PopupMenu1()->setCurrentIndex(-1);
    }
    PopupMenu1()->setEnabled(true);
    // Choosing the first row fetches the recent videos at once; the wheel keeps turning.
    PopupMenu1()->setCurrentIndex(0);
    return true;
}

void ChooseMarketingWindow::OnListMenuChange() {
    const int row = PopupMenu1()->currentIndex();
    if (row < 0)
        return;
    const QString path = ChooserLists::VideoListPath(PopupMenu1()->itemData(row).toString());
    if (path.isEmpty())
        return; // a negative id names no list
    BeginLoading();
    // Cleared before the request, so a failed fetch leaves no rows from the previous category.
    mVideos->removeRows(0, mVideos->rowCount());
    Get(mGetVideoList, path);
}

// One read-only row per video; an answer with no videos still ends loading as a success, with an
// empty list.
bool ChooseMarketingWindow::OnGetVideoListAnswer(const QByteArray& body) {
    const Outcome<QList<QStringList>> read = ChooserLists::Videos(body);
    if (!read)
        return false;
    const QList<QStringList>& videos = read.Value();
    for (const QStringList& video : std::as_const(videos)) {
        QList<QStandardItem*> items;
        for (const QString& cell : video) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            items << item;
        }
        mVideos->appendRow(items);
    }
    EndLoading(true);
    return true;
}

Segment ChooseMarketingWindow::PreviewRow(int row) const {
    // A marketing row without its QR settings: a preview shows no QR code.
    const QStringList video = Video(row);
    return Segment::ServiceVideo(Segment::Type::Marketing, video.at(ChooserLists::Slug),
                                 video.at(ChooserLists::Name));
}

void ChooseMarketingWindow::OnOkButton() {
    // Set below before any QR dialog opens, so a second OK while it is open adds nothing more.
    if (mAdded)
        return;
    const int row = Listbox1()->SelectedRow();
    if (row < 0) {
        accept(); // nothing chosen, nothing added
        return;
    }
    mAdded = true;
    PreviewBox()->Stop();
    const QStringList video = Video(row);
    Playlist()->AppendSegment(ChooserLists::MarketingSegment(video));

    // The new row is in the playlist and selected: its QR dialog writes into it, and the
    // chooser closes when the dialog does.
    switch (ChooserLists::QRTypeOf(video)) {
    case 1:
        mQRDialog = new QRHyperlinkWindow(Playlist(), this);
        break;
    case 2:
        mQRDialog = new QRWifiWindow(Playlist(), this);
        break;
    // Any QR type other than 1 or 2 needs no dialog, so the chooser closes at once.
    default:
        accept();
        return;
    }
    // finished comes on accept and reject alike, so the chooser closes however the dialog ends.
    connect(mQRDialog, &QDialog::finished, this, [this] { accept(); });
    mQRDialog->open();
}

void ChooseMarketingWindow::Closing() {
    ListPreviewSheet::Closing();
    // The QPointer is null once the dialog is gone, so only a dialog still open is rejected.
    if (mQRDialog)
        mQRDialog->reject();
}
