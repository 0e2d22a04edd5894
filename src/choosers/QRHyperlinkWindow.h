#pragma once

#include <QDialog>

class PlaylistEditing;
class QLineEdit;
class QPushButton;

// Asks for the link that a marketing segment's QR code encodes and writes it, exactly as typed,
// into the QR text of the playlist's selected row (the segment just added).
class QRHyperlinkWindow : public QDialog {
    Q_OBJECT
public:
    QRHyperlinkWindow(PlaylistEditing* playlist, QWidget* parent);

    QLineEdit* TextField1() const { return mLinkField; }
    QPushButton* PushButton1() const { return mCancelButton; }
    QPushButton* PushButton2() const { return mOkButton; }

private:
    void OnOkButton();

    PlaylistEditing* mPlaylist;
    QLineEdit* mLinkField;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
};
