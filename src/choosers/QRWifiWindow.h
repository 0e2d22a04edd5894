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

    QLineEdit* TextField1() const { return mNetworkField; }
    QComboBox* SecurityMenu() const { return mSecurityMenu; }
    QLineEdit* PasswordField() const { return mPasswordField; }
    QPushButton* PushButton1() const { return mCancelButton; }
    QPushButton* PushButton2() const { return mOkButton; }

private:
    void OnSecurityMenuChange(int row);
    void OnOkButton();

    PlaylistEditing* mPlaylist;
    QLineEdit* mNetworkField;
    QComboBox* mSecurityMenu;
    QLineEdit* mPasswordField;
    QPushButton* mCancelButton;
    QPushButton* mOkButton;
};
