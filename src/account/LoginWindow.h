#pragma once

#include "account/WindowContext.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSvgRenderer;

// The sign-in window: the practice's e-mail address and password over the blue backdrop.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(const WindowContext& context);
    // The service refused what was typed: said here, the e-mail address kept, the password
    // emptied for another try.
    void ShowRefusal();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowContext mContext;
    void OnConnectButton();
    void OnForgotPasswordButton();

    QSvgRenderer* mBackdrop;
    QLabel* mLogo; // the logo
    QLabel* mEmailLabel;
    QLineEdit* mUserField;
    QLabel* mPasswordLabel;
    QLineEdit* mPasswordField;
    QPushButton* mForgotPasswordButton;
    QPushButton* mConnectButton;
    QLabel* mVersionLabel;
    QLabel* mRefusalLabel;
    QWidget* mContent = nullptr; // the designed 600 x 300 area below the menu bar
    bool mOpened = false;
};
