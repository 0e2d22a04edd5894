#pragma once

#include <QWidget>

class QTimer;

// A small spinning wheel that shows activity; it turns only while visible.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);
    bool IsSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* mTimer;
    int mStep = 0;
};
