#pragma once

#include "account/WindowContext.h"

#include <QDialog>

class QPushButton;
class ProgressWheel;

// The connecting window: a spinning wheel while the authenticator signs in, refreshes or
// validates. Once it shows, it tells the authenticator, which decides the first step.
class ConnectWindow : public QDialog {
    Q_OBJECT
public:
    explicit ConnectWindow(const WindowContext& context);

protected:
    void showEvent(QShowEvent* event) override;
    // Escape and the close button act as Cancel: the window stays while the program ends,
    // so no step of the flow runs without it.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    WindowContext mContext;
    ProgressWheel* mProgressWheel;
    QPushButton* mCancelButton;
    bool mOpened = false;
};
