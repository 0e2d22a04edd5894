#pragma once

#include "choosers/ListPreviewSheet.h"

#include <QPointer>

struct ServiceContext;
class HttpConnection;
class QDialog;
class QStandardItemModel;

// Adds one of the service's marketing videos: categories in a popup ("Added Recently" first),
// the chosen category's videos in a list, a preview of the selected one, and OK appending the
// segment with its QR settings, then asking for the QR code's link or Wi-Fi network when the
// video needs one.
class ChooseMarketingWindow : public ListPreviewSheet {
    Q_OBJECT
public:
    ChooseMarketingWindow(const ServiceContext& context, PlaylistEditing* playlist,
                          QWidget* parent);

    static const QString& CategoriesAlert();
    static const QString& VideosAlert();

    // The videos of the chosen category, eight columns each.
    QStandardItemModel* Videos() const { return mVideos; }
    QStringList Video(int row) const;
    // The QR dialog opened by OK, while it is open.
    QDialog* QRDialog() const { return mQRDialog; }

protected:
    void Closing() override;

private:
    bool OnGetCategoryListAnswer(const QByteArray& body);
    void OnListMenuChange() override;
    bool OnGetVideoListAnswer(const QByteArray& body);
    Segment PreviewRow(int row) const override;
    void OnOkButton() override;

    QStandardItemModel* mVideos;
    HttpConnection* mGetCategoryList;
    HttpConnection* mGetVideoList;
    QPointer<QDialog> mQRDialog;
    bool mAdded = false;
};
