#include "choosers/ServiceVideoChooser.h"

#include "choosers/ChooserLists.h"
#include "playlist/PlaylistEditing.h"
#include "widgets/ProgressWheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

const QString& ServiceVideoChooser::ListAlert() {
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

    mPopupMenu1 = new QComboBox(this);
    mPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mPopupMenu1->setGeometry(left, 42, variant.popupWidth, 26);
    mPopupMenu1->setEnabled(false);

    mProgressWheel1 = AddWheel(QRect(left + variant.popupWidth + 6, 47, 16, 16));

    if (variant.captions) {
        mCheckBox1 = new QCheckBox(QStringLiteral("Show Audio Captions"), this);
        mCheckBox1->setObjectName(QStringLiteral("CheckBox1"));
        mCheckBox1->setGeometry(left, 78, 240, 20);
    }

    const int right = left + variant.popupWidth;
    mPushButton1 = AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"),
                             QRect(right - 192, 112, 88, 28));
    mPushButton2 = AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"),
                             QRect(right - 88, 112, 88, 28));
    mPushButton2->setEnabled(false);
    mPushButton2->setDefault(true);
    connect(mPushButton1, &QPushButton::clicked, this, &ServiceVideoChooser::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &ServiceVideoChooser::PushButton2_Action);

    mGetZUNOList =
        AddConnection(QStringLiteral("GetZUNOList"), ListAlert(), true,
                      [this](const QByteArray& body) { return GetZUNOList_ContentReceived(body); });
    // The list is fetched as the sheet opens; each opening fetches it anew.
    Get(mGetZUNOList, variant.path);
}

bool ServiceVideoChooser::GetZUNOList_ContentReceived(const QByteArray& body) {
    const Outcome<QList<ChooserLists::Entry>> read = ChooserLists::NamesAndSlugs(body);
    if (!read)
        return false;
    const QList<ChooserLists::Entry>& entries = read.Value();
    for (const ChooserLists::Entry& entry : std::as_const(entries)) {
        mPopupMenu1->addItem(ChooserLists::ShownText(entry.name), entry.tag);
        mPopupMenu1->setItemData(mPopupMenu1->count() - 1, entry.name, StoredNameRole);
    }
    mPopupMenu1->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    mPopupMenu1->setEnabled(true);
    // An empty list leaves nothing to add.
    mPushButton2->setEnabled(!entries.isEmpty());
    mProgressWheel1->hide();
    return true;
}

void ServiceVideoChooser::PushButton2_Action() {
    const int row = mPopupMenu1->currentIndex();
    if (row < 0)
        return;
    const QString suffix =
        mCheckBox1 && mCheckBox1->isChecked() ? QStringLiteral("-en") : QString();
    Playlist()->AppendSegment({mVariant.kind, mPopupMenu1->itemData(row).toString() + suffix,
                               QString(), mPopupMenu1->itemData(row, StoredNameRole).toString(),
                               QStringLiteral("100")});
    accept();
}
