#pragma once

#include <QDialog>

class PlaylistEditing;
class QComboBox;
class QLineEdit;
class QPushButton;

// Asks for the practice's guest Wi-Fi network (name, security type, password) and writes its
// Wi-Fi text into the QR text of the playlist's selected row (the segment just added).
class QRWifiWindow : public QDialog {
    Q_OBJECT
public:
    QRWifiWindow(PlaylistEditing* playlist, QWidget* parent);

    QLineEdit* TextField1() const { return mTextField1; }
    QComboBox* PopupMenu1() const { return mPopupMenu1; }
    QLineEdit* TextField2() const { return mTextField2; }
    QPushButton* PushButton1() const { return mPushButton1; }
    QPushButton* PushButton2() const { return mPushButton2; }

private:
    void PopupMenu1_Change(int row);
    void PushButton2_Action();

    PlaylistEditing* mPlaylist;
    QLineEdit* mTextField1;
    QComboBox* mPopupMenu1;
    QLineEdit* mTextField2;
    QPushButton* mPushButton1;
    QPushButton* mPushButton2;
};
