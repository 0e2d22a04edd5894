#pragma once

#include <QDialog>

class PlaylistEditing;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the link that a marketing segment's QR code encodes and writes it, exactly as typed,
// into the QR text of the playlist's selected row: the segment just added, or (Purpose::Edit)
// a row whose link is changed later, as a change that can be undone. The code the link makes is
// drawn as it is typed; OK waits for a link that makes one.
class QRHyperlinkWindow : public QDialog {
    Q_OBJECT
public:
    enum class Purpose { NewSegment, Edit };
    // The name of an edit in the Edit menu.
    static constexpr const char* EditName = "Edit QR Link";

    QRHyperlinkWindow(PlaylistEditing* playlist, QWidget* parent,
                      Purpose purpose = Purpose::NewSegment);

    QLineEdit* TextField1() const { return mLinkField; }
    QPushButton* PushButton1() const { return mCancelButton; }
    QPushButton* PushButton2() const { return mOkButton; }
    // The code as it is shown (none while the link is empty or too long for a code).
    QLabel* CodePreview() const { return mCodePreview; }

private:
    void OnOkButton();
    void OnLinkFieldChange();

    PlaylistEditing* mPlaylist;
    const Purpose mPurpose;
    quint32 mForeColor;
    quint32 mBackColor;
    QLineEdit* mLinkField;
    QLabel* mCodePreview;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
};
