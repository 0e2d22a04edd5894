#pragma once

#include "choosers/ChooserSheet.h"

#include <QPointer>

class ChooserList;
class ChooserPreview;
class HttpConnection;
class ProgressWheel;
class QComboBox;
class QDialog;
class QPushButton;
class QStandardItemModel;

// Adds one of the service's marketing videos: categories in a popup ("Added Recently" first),
// the chosen category's videos in a list, a preview of the selected one, and OK appending the
// segment with its QR settings, then asking for the QR code's link or Wi-Fi network when the
// video needs one.
class ChooseMarketingWindow : public ChooserSheet {
    Q_OBJECT
public:
    ChooseMarketingWindow(PlaylistEditing* playlist, QWidget* parent);

    static const QString& CategoriesAlert();
    static const QString& VideosAlert();

    QComboBox* PopupMenu1() const { return mPopupMenu1; }
    ChooserList* Listbox1() const { return mListbox1; }
    // The videos of the chosen category, eight columns each.
    QStandardItemModel* Videos() const { return mVideos; }
    QStringList Video(int row) const;
    ChooserPreview* PreviewBox() const { return mPreviewBox; }
    ProgressWheel* ProgressWheel1() const { return mProgressWheel1; }
    QPushButton* PushButton1() const { return mPushButton1; }
    QPushButton* PushButton2() const { return mPushButton2; }
    // The QR dialog opened by OK, while it is open.
    QDialog* QRDialog() const { return mQRDialog; }

protected:
    void Closing() override;

private:
    bool GetCategoryList_ContentReceived(const QByteArray& body);
    void PopupMenu1_Change();
    bool GetVideoList_ContentReceived(const QByteArray& body);
    void Listbox1_Change(int row);
    void PreviewBox_MouseDown();
    void PushButton2_Action();

    QStandardItemModel* mVideos;
    ProgressWheel* mProgressWheel1;
    QComboBox* mPopupMenu1;
    ChooserList* mListbox1;
    ChooserPreview* mPreviewBox;
    QPushButton* mPushButton1;
    QPushButton* mPushButton2;
    HttpConnection* mGetCategoryList;
    HttpConnection* mGetVideoList;
    QPointer<QDialog> mQRDialog;
    bool mAdded = false;
};
