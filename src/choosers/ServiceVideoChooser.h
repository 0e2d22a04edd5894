#pragma once

#include "choosers/ChooserSheet.h"

class HttpConnection;
class ProgressWheel;
class QCheckBox;
class QComboBox;
class QPushButton;

// The pattern of the education and greeting choosers: a popup of the service's videos, fetched
// when the sheet opens, whose chosen row OK appends to the playlist as one segment.
class ServiceVideoChooser : public ChooserSheet {
    Q_OBJECT
public:
    // The fixed alert when the list cannot be had (both choosers use the same words).
    static const QString& ListAlert();

    QComboBox* PopupMenu1() const { return mPopupMenu1; }
    QCheckBox* CheckBox1() const { return mCheckBox1; } // nullptr in the greeting chooser
    QPushButton* PushButton1() const { return mPushButton1; }
    QPushButton* PushButton2() const { return mPushButton2; }
    ProgressWheel* ProgressWheel1() const { return mProgressWheel1; }
    HttpConnection* GetZUNOList() const { return mGetZUNOList; }
    // Each popup row's name as the segment stores it; the row's text is how it is shown.
    static constexpr int StoredNameRole = Qt::UserRole + 1;

protected:
    struct Variant {
        QString objectName;
        int width;
        QString prompt;
        int popupWidth;
        bool captions; // offers "Show Audio Captions"
        QString path;
        QString kind;
    };
    ServiceVideoChooser(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent,
                        const Variant& variant);

private:
    bool GetZUNOList_ContentReceived(const QByteArray& body);
    void PushButton2_Action();

    Variant mVariant;
    QComboBox* mPopupMenu1;
    ProgressWheel* mProgressWheel1;
    QCheckBox* mCheckBox1 = nullptr;
    QPushButton* mPushButton1;
    QPushButton* mPushButton2;
    HttpConnection* mGetZUNOList;
};
