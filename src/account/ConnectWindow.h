#pragma once

#include "account/WindowContext.h"
#include "widgets/SharedWindow.h"

#include <QDialog>

class QPushButton;
class QTimer;
class ProgressWheel;

// The connecting window: a spinning wheel while the authenticator signs in, refreshes or
// validates. Its three one-shot timers start those steps on the next turn of the event loop.
class ConnectWindow : public QDialog, public SharedWindow<ConnectWindow> {
    Q_OBJECT
public:
    explicit ConnectWindow(const WindowContext& context);

    QTimer* LoginTimer() const { return mLoginTimer; }
    QTimer* RefreshTimer() const { return mRefreshTimer; }
    QTimer* ValidateTimer() const { return mValidateTimer; }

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
    QTimer* mLoginTimer;
    QTimer* mRefreshTimer;
    QTimer* mValidateTimer;
    bool mOpened = false;
};
