#pragma once

#include "account/WindowContext.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;
class QTimer;

// The licence agreement, shown until it is accepted once. "I Agree" becomes available after the
// text has been scrolled down.
class EULAWindow : public QWidget {
    Q_OBJECT
public:
    explicit EULAWindow(const WindowContext& context);

    static QString AgreementFile();
    bool IsLoaded() const { return mLoaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindowContext mContext;
    void LoadAgreement();
    void OnScrollCheckTimer();
    void OnAgreeButton();

    QTextBrowser* mAgreementText;
    QPushButton* mAgreeButton;
    QTimer* mScrollCheckTimer;
    bool mOpened = false;
    bool mLoaded = false;
};
