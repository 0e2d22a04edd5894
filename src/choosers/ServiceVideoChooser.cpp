/*
 * Base sheet for the choosers that list the service's videos in a popup. The constructor lays out
 * a prompt, a disabled popup, a progress wheel, an optional captions box and Cancel/OK buttons
 * from a Variant, and then starts fetching the list. When the answer arrives,
 * OnGetEducationListAnswer fills the popup with each entry's display text, tag and stored name,
 * then enables it. OK builds a segment of the variant's kind from the chosen row's tag, plus "-en"
 * when captions are ticked, and its stored name, appends it to the playlist and accepts.
 */
#include "choosers/ServiceVideoChooser.h"

#include "choosers/ChooserLists.h"
#include "playlist/PlaylistEditing.h"
#include "widgets/ProgressWheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

const QString& ServiceVideoChooser::ListAlert() {
    // A function-local static, so the text is built once on first use and shared by every chooser.
    static const QString text = QStringLiteral(
        "Could not get list of patient education videos from Brenlow server. Please check your "
        "Internet connection and try again.");
    return text;
}

ServiceVideoChooser::ServiceVideoChooser(const ServiceContext& context, PlaylistEditing* playlist,
                                         QWidget* parent, const Variant& variant)
    : ChooserSheet(context, playlist, parent, variant.objectName, QSize(variant.width, 156),
                   QStringLiteral("Brenlow Video Selector")),
      mVariant(variant) {
    const int left = 36;
    AddLabel(QStringLiteral("Label1"), variant.prompt, QRect(left, 16, variant.popupWidth, 20));

    mCategoryMenu = new QComboBox(this);
    mCategoryMenu->setObjectName(QStringLiteral("PopupMenu1"));
    mCategoryMenu->setGeometry(left, 42, variant.popupWidth, 26);
    mCategoryMenu->setEnabled(false);

    // The wheel sits 6px to the right of the popup.
    mProgressWheel1 = AddWheel(QRect(left + variant.popupWidth + 6, 47, 16, 16));

    if (variant.captions) {
        mCaptionsBox = new QCheckBox(QStringLiteral("Show Audio Captions"), this);
        mCaptionsBox->setObjectName(QStringLiteral("CheckBox1"));
        mCaptionsBox->setGeometry(left, 78, 240, 20);
    }

    // Buttons are right-aligned to the popup's right edge. For example, popupWidth 270 gives right
    // = 306, so Cancel starts at 114 and OK at 218.
    const int right = left + variant.popupWidth;
    mCancelButton = AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"),
                              QRect(right - 192, 112, 88, 28));
    mOkButton = AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"),
                          QRect(right - 88, 112, 88, 28));
    mOkButton->setEnabled(false);
    mOkButton->setDefault(true);
    connect(mCancelButton, &QPushButton::clicked, this, &ServiceVideoChooser::reject);
    connect(mOkButton, &QPushButton::clicked, this, &ServiceVideoChooser::OnOkButton);

    // The handler's return value tells the connection whether the body could be read.
    mEducationListRequest =
        AddConnection(QStringLiteral("GetZUNOList"), ListAlert(), true,
                      [this](const QByteArray& body) { return OnGetEducationListAnswer(body); });
    // The list is fetched as the sheet opens; each opening fetches it anew.
    Get(mEducationListRequest, variant.path);
}

bool ServiceVideoChooser::OnGetEducationListAnswer(const QByteArray& body) {
    // An unreadable body returns false before anything changes, so the popup and OK stay disabled.
    const Outcome<QList<ChooserLists::Entry>> read = ChooserLists::NamesAndSlugs(body);
    if (!read)
        return false;
    const QList<ChooserLists::Entry>& entries = read.Value();
    for (const ChooserLists::Entry& entry : std::as_const(entries)) {
        // The tag goes in as the row's default user data (Qt::UserRole) and the stored name under
        // StoredNameRole, so OnOkButton can read both back by row.
        mCategoryMenu->addItem(ChooserLists::ShownText(entry.name), entry.tag);
        mCategoryMenu->setItemData(mCategoryMenu->count() - 1, entry.name, StoredNameRole);
    }
    // An empty list leaves no row selected, so currentIndex is −1.
    mCategoryMenu->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    mCategoryMenu->setEnabled(true);
    // An empty list leaves nothing to add.
    mOkButton->setEnabled(!entries.isEmpty());
    mProgressWheel1->hide();
    return true;
}

void ServiceVideoChooser::OnOkButton() {
    const int row = mCategoryMenu->currentIndex();
    // With no row selected (an empty list), OK adds nothing.
    if (row < 0)
        return;
    const QString suffix =
        mCaptionsBox && mCaptionsBox->isChecked() ? QStringLiteral("-en") : QString();
    Playlist()->AppendSegment(
        Segment::ServiceVideo(mVariant.kind, mCategoryMenu->itemData(row).toString() + suffix,
                              mCategoryMenu->itemData(row, StoredNameRole).toString()));
    accept();
}
