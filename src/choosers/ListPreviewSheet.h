#pragma once

#include "choosers/ChooserSheet.h"
#include "playlist/Segment.h"

#include <QStringList>

class ChooserList;
class ChooserPreview;
class ProgressWheel;
class QAbstractItemModel;
class QComboBox;
class QPushButton;

// The sheet of the marketing and premade choosers: a caption and a popup on the left with the
// rows of the chosen entry in a list under it, a preview of the selected row on the right, and
// Cancel and OK. The subclass says what choosing in the popup, clicking the preview and OK do.
class ListPreviewSheet : public ChooserSheet {
    Q_OBJECT
public:
    QComboBox* PopupMenu1() const { return mListMenu; }
    ChooserList* Listbox1() const { return mList; }
    ChooserPreview* PreviewBox() const { return mPreviewBox; }
    ProgressWheel* ProgressWheel1() const { return mProgressWheel1; }
    QPushButton* PushButton1() const { return mCancelButton; }
    QPushButton* PushButton2() const { return mOkButton; }

protected:
    // `rows` (which the sheet takes over) is what the list shows, its column `shownColumn` only.
    ListPreviewSheet(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent,
                     const QString& objectName, const QString& title, const QString& caption,
                     QAbstractItemModel* rows, int shownColumn);

    // The popup's choice is being fetched: the wheel turns, the controls wait and a running
    // preview ends (the subclass empties its rows).
    void BeginLoading();
    // The chosen entry's rows are in: the list and the popup take input again, OK as told, the
    // first row is selected and the wheel stops.
    void EndLoading(bool okEnabled);

    void Closing() override;

    virtual void OnListMenuChange() = 0;
    // The segment row (Kind, Source, Badge, Title, Volume) the preview plays for list row `row`.
    virtual Segment PreviewRow(int row) const = 0;
    virtual void OnOkButton() = 0;

private:
    void OnListChange(int row);
    // A click on the preview box plays the selected row from its start.
    void OnPreviewBoxMouseDown();

    ProgressWheel* mProgressWheel1;
    QComboBox* mListMenu;
    ChooserList* mList;
    ChooserPreview* mPreviewBox;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
};
