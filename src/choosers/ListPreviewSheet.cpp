/*
 * Builds the fixed-layout chooser sheet and keeps its controls in step with loading. BeginLoading
 * disables the list, popup and OK and stops the preview. EndLoading enables them again and selects
 * the first row. A change of the list's selection stops any preview and tells the preview box
 * whether a row is chosen. A click on the preview asks the subclass, through PreviewRow, for the
 * segment of the selected row to play.
 */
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
    // The sheet becomes the model's parent, so the model is deleted with the sheet.
    rows->setParent(this);
    AddLabel(QStringLiteral("Label1"), caption, QRect(36, 36, 176, 20));
    mProgressWheel1 = AddWheel(QRect(290, 40, 16, 16));

    mListMenu = new QComboBox(this);
    mListMenu->setObjectName(QStringLiteral("PopupMenu1"));
    mListMenu->setGeometry(36, 66, 270, 26);
    // Popup, list and OK start disabled until the subclass's first EndLoading.
    mListMenu->setEnabled(false);
    connect(mListMenu, &QComboBox::currentIndexChanged, this, &ListPreviewSheet::OnListMenuChange);

    mList = new ChooserList(rows, shownColumn, QRect(36, 100, 270, 218), this);
    mList->setEnabled(false);
    connect(mList, &ChooserList::Change, this, &ListPreviewSheet::OnListChange);

    AddLabel(QStringLiteral("Label2"), QStringLiteral("Preview:"), QRect(318, 36, 209, 20));
    mPreviewBox = new ChooserPreview(context, QRect(318, 68, 446, 250), this);
    connect(mPreviewBox, &ChooserPreview::MouseDown, this,
            &ListPreviewSheet::OnPreviewBoxMouseDown);

    mCancelButton =
        AddButton(QStringLiteral("PushButton1"), QStringLiteral("Cancel"), QRect(36, 330, 88, 28));
    mOkButton =
        AddButton(QStringLiteral("PushButton2"), QStringLiteral("OK"), QRect(676, 330, 88, 28));
    mOkButton->setEnabled(false);
    mOkButton->setDefault(true);
    connect(mCancelButton, &QPushButton::clicked, this, &ListPreviewSheet::reject);
    connect(mOkButton, &QPushButton::clicked, this, &ListPreviewSheet::OnOkButton);
}

void ListPreviewSheet::BeginLoading() {
    mProgressWheel1->show();
    mOkButton->setEnabled(false);
    mList->setEnabled(false);
    mListMenu->setEnabled(false);
    // Row -1 stops a running preview and tells the box nothing is selected while the subclass
    // empties the rows.
    OnListChange(-1);
}

void ListPreviewSheet::EndLoading(bool okEnabled) {
    mList->setEnabled(true);
    mListMenu->setEnabled(true);
    mOkButton->setEnabled(okEnabled);
    mList->SelectRow(0);
    mProgressWheel1->hide();
}

void ListPreviewSheet::OnListChange(int row) {
    mPreviewBox->Stop();
    mPreviewBox->SetSelected(row >= 0);
}

void ListPreviewSheet::OnPreviewBoxMouseDown() {
    mPreviewBox->Stop();
    const int row = mList->SelectedRow();
    // A click with no selected row only stops the preview.
    if (row >= 0)
        mPreviewBox->Play(PreviewRow(row));
}

void ListPreviewSheet::Closing() {
    // The preview is stopped when the sheet closes, so it does not keep playing.
    mPreviewBox->Stop();
}
