#include "choosers/ChooseMarketingWindow.h"

#include "account/ProgressWheel.h"
#include "choosers/ChooserList.h"
#include "choosers/ChooserLists.h"
#include "choosers/ChooserPreview.h"
#include "choosers/QRHyperlinkWindow.h"
#include "choosers/QRWifiWindow.h"
#include "editor/PlaylistEditing.h"
#include "playlist/PlaylistModel.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>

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

ChooseMarketingWindow::ChooseMarketingWindow(PlaylistEditing* playlist, QWidget* parent)
    : ChooserSheet(playlist, parent, QStringLiteral("ChooseMarketingWindow"), QSize(800, 386),
                   QStringLiteral("Marketing Video Selector")),
      mVideos(new QStandardItemModel(0, ChooserLists::VideoColumnCount, this)) {
    AddLabel(QStringLiteral("Label1"), QStringLiteral("Category:"), QRect(36, 36, 176, 20));
    mProgressWheel1 = AddWheel(QRect(290, 40, 16, 16));

    mPopupMenu1 = new QComboBox(this);
    mPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mPopupMenu1->setGeometry(36, 66, 270, 26);
    mPopupMenu1->setEnabled(false);
    connect(mPopupMenu1, &QComboBox::currentIndexChanged, this,
            &ChooseMarketingWindow::PopupMenu1_Change);

    mListbox1 = new ChooserList(mVideos, ChooserLists::Name, QRect(36, 100, 270, 218), this);
    mListbox1->setEnabled(false);
    connect(mListbox1, &ChooserList::Change, this, &ChooseMarketingWindow::Listbox1_Change);

    AddLabel(QStringLiteral("Label2"), QStringLiteral("Preview:"), QRect(318, 36, 209, 20));
    mPreviewBox = new ChooserPreview(QRect(318, 68, 446, 250), this);
    connect(mPreviewBox, &ChooserPreview::MouseDown, this,
            &ChooseMarketingWindow::PreviewBox_MouseDown);

    mPushButton1 =
        AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"), QRect(36, 330, 88, 28));
    mPushButton2 =
        AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"), QRect(676, 330, 88, 28));
    mPushButton2->setEnabled(false);
    mPushButton2->setDefault(true);
    connect(mPushButton1, &QPushButton::clicked, this, &ChooseMarketingWindow::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &ChooseMarketingWindow::PushButton2_Action);

    mGetCategoryList = AddConnection(
        QStringLiteral("GetCategoryList"), CategoriesAlert(), false,
        [this](const QByteArray& body) { return GetCategoryList_ContentReceived(body); });
    mGetVideoList = AddConnection(
        QStringLiteral("GetVideoList"), VideosAlert(), false,
        [this](const QByteArray& body) { return GetVideoList_ContentReceived(body); });
    Get(mGetCategoryList, QStringLiteral("/api/list-marketing"));
}

QStringList ChooseMarketingWindow::Video(int row) const {
    QStringList cells;
    for (int column = 0; column < ChooserLists::VideoColumnCount; ++column)
        cells << mVideos->index(row, column).data().toString();
    return cells;
}

bool ChooseMarketingWindow::GetCategoryList_ContentReceived(const QByteArray& body) {
    QList<ChooserLists::Entry> entries;
    if (ChooserLists::NamesAndIds(body, &entries) != ChooserLists::Parse::Ok)
        return false;
    {
        const QSignalBlocker quiet(mPopupMenu1);
        mPopupMenu1->addItem(QStringLiteral("Added Recently"), QStringLiteral("0"));
        for (const ChooserLists::Entry& entry : std::as_const(entries))
            mPopupMenu1->addItem(entry.name, entry.tag);
        mPopupMenu1->setCurrentIndex(-1);
    }
    mPopupMenu1->setEnabled(true);
    // Choosing the first row fetches the recent videos at once; the wheel keeps turning.
    mPopupMenu1->setCurrentIndex(0);
    return true;
}

void ChooseMarketingWindow::PopupMenu1_Change() {
    const int row = mPopupMenu1->currentIndex();
    if (row < 0)
        return;
    const QString path = ChooserLists::VideoListPath(mPopupMenu1->itemData(row).toString());
    if (path.isEmpty())
        return; // a negative id names no list
    mProgressWheel1->show();
    mPushButton2->setEnabled(false);
    mListbox1->setEnabled(false);
    mPopupMenu1->setEnabled(false);
    // The list empties, and with its selection goes a running preview.
    mVideos->removeRows(0, mVideos->rowCount());
    Listbox1_Change(-1);
    Get(mGetVideoList, path);
}

bool ChooseMarketingWindow::GetVideoList_ContentReceived(const QByteArray& body) {
    QList<QStringList> videos;
    if (ChooserLists::Videos(body, &videos) != ChooserLists::Parse::Ok)
        return false;
    for (const QStringList& video : std::as_const(videos)) {
        QList<QStandardItem*> items;
        for (const QString& cell : video) {
            auto* item = new QStandardItem(cell);
            item->setEditable(false);
            items << item;
        }
        mVideos->appendRow(items);
    }
    mListbox1->setEnabled(true);
    mPopupMenu1->setEnabled(true);
    mPushButton2->setEnabled(true);
    if (!videos.isEmpty())
        mListbox1->SelectRow(0);
    mProgressWheel1->hide();
    return true;
}

void ChooseMarketingWindow::Listbox1_Change(int row) {
    mPreviewBox->Stop();
    mPreviewBox->SetSelected(row >= 0);
}

void ChooseMarketingWindow::PreviewBox_MouseDown() {
    mPreviewBox->Stop();
    const int row = mListbox1->SelectedRow();
    if (row < 0)
        return;
    // A marketing row without its QR settings: a preview shows no QR code.
    const QStringList video = Video(row);
    mPreviewBox->Play({QLatin1String(Segment::Marketing), video.at(ChooserLists::Slug), QString(),
                       video.at(ChooserLists::Name), QStringLiteral("100")});
}

void ChooseMarketingWindow::PushButton2_Action() {
    if (mAdded)
        return;
    const int row = mListbox1->SelectedRow();
    if (row < 0) {
        accept(); // nothing chosen, nothing added
        return;
    }
    mAdded = true;
    mPreviewBox->Stop();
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
    default:
        accept();
        return;
    }
    connect(mQRDialog, &QDialog::finished, this, [this] { accept(); });
    mQRDialog->open();
}

void ChooseMarketingWindow::Closing() {
    mPreviewBox->Stop();
    if (mQRDialog)
        mQRDialog->reject();
}
