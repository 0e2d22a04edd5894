#pragma once

#include "account/WindowContext.h"
#include "widgets/SharedWindow.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QTimer;

// The licence agreement, shown until it is accepted once. "I Agree" becomes available after the
// text has been scrolled down.
class EULAWindow : public QWidget, public SharedWindow<EULAWindow> {
    Q_OBJECT
public:
    explicit EULAWindow(const WindowContext& context);

    static QString AgreementFile();
    bool isLoaded() const { return mLoaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowContext mContext;
    void LoadAgreement();
    void Timer1_Action();
    void PushButton1_Action();

    QTextBrowser* mTextArea1;
    QPushButton* mPushButton1;
    QTimer* mTimer1;
    bool mOpened = false;
    bool mLoaded = false;
};
