#include "choosers/ListPreviewSheet.h"

#include "choosers/ChooserList.h"
#include "choosers/ChooserPreview.h"
#include "widgets/ProgressWheel.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QPushButton>

ListPreviewSheet::ListPreviewSheet(const ServiceContext& context, PlaylistEditing* playlist,
                                   QWidget* parent, const QString& objectName, const QString& title,
                                   const QString& caption, QAbstractItemModel* rows,
                                   int shownColumn)
    : ChooserSheet(context, playlist, parent, objectName, QSize(800, 386), title) {
    rows->setParent(this);
    AddLabel(QStringLiteral("Label1"), caption, QRect(36, 36, 176, 20));
    mProgressWheel1 = AddWheel(QRect(290, 40, 16, 16));

    mPopupMenu1 = new QComboBox(this);
    mPopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mPopupMenu1->setGeometry(36, 66, 270, 26);
    mPopupMenu1->setEnabled(false);
    connect(mPopupMenu1, &QComboBox::currentIndexChanged, this,
            &ListPreviewSheet::PopupMenu1_Change);

    mListbox1 = new ChooserList(rows, shownColumn, QRect(36, 100, 270, 218), this);
    mListbox1->setEnabled(false);
    connect(mListbox1, &ChooserList::Change, this, &ListPreviewSheet::Listbox1_Change);

    AddLabel(QStringLiteral("Label2"), QStringLiteral("Preview:"), QRect(318, 36, 209, 20));
    mPreviewBox = new ChooserPreview(context, QRect(318, 68, 446, 250), this);
    connect(mPreviewBox, &ChooserPreview::MouseDown, this, &ListPreviewSheet::PreviewBox_MouseDown);

    mPushButton1 =
        AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"), QRect(36, 330, 88, 28));
    mPushButton2 =
        AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"), QRect(676, 330, 88, 28));
    mPushButton2->setEnabled(false);
    mPushButton2->setDefault(true);
    connect(mPushButton1, &QPushButton::clicked, this, &ListPreviewSheet::reject);
    connect(mPushButton2, &QPushButton::clicked, this, &ListPreviewSheet::PushButton2_Action);
}

void ListPreviewSheet::BeginLoading() {
    mProgressWheel1->show();
    mPushButton2->setEnabled(false);
    mListbox1->setEnabled(false);
    mPopupMenu1->setEnabled(false);
    Listbox1_Change(-1);
}

void ListPreviewSheet::EndLoading(bool okEnabled) {
    mListbox1->setEnabled(true);
    mPopupMenu1->setEnabled(true);
    mPushButton2->setEnabled(okEnabled);
    mListbox1->SelectRow(0);
    mProgressWheel1->hide();
}

void ListPreviewSheet::Listbox1_Change(int row) {
    mPreviewBox->Stop();
    mPreviewBox->SetSelected(row >= 0);
}

void ListPreviewSheet::PreviewBox_MouseDown() {
    mPreviewBox->Stop();
    const int row = mListbox1->SelectedRow();
    if (row >= 0)
        mPreviewBox->Play(PreviewRow(row));
}

void ListPreviewSheet::Closing() {
    mPreviewBox->Stop();
}
