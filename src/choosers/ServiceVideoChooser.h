#pragma once

#include "choosers/ChooserSheet.h"
#include "playlist/Segment.h"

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

    QComboBox* PopupMenu1() const { return mCategoryMenu; }
    QCheckBox* CheckBox1() const { return mCaptionsBox; } // nullptr in the greeting chooser
    QPushButton* PushButton1() const { return mCancelButton; }
    QPushButton* PushButton2() const { return mOkButton; }
    ProgressWheel* ProgressWheel1() const { return mProgressWheel1; }
    HttpConnection* EducationListRequest() const { return mEducationListRequest; }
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
        Segment::Type kind;
    };
    ServiceVideoChooser(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent,
                        const Variant& variant);

private:
    bool OnGetEducationListAnswer(const QByteArray& body);
    void OnOkButton();

    Variant mVariant;
    QComboBox* mCategoryMenu;
    ProgressWheel* mProgressWheel1;
    QCheckBox* mCaptionsBox = nullptr;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
    HttpConnection* mEducationListRequest;
};
