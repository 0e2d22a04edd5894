#pragma once

#include <QTimer>

// Ends a second copy once it has handed its document over.
class QuitDuplicateAppTimer : public QTimer {
    Q_OBJECT
public:
    explicit QuitDuplicateAppTimer(QObject* parent = nullptr);

signals:
    void QuitRequested(int exitCode);

private:
    void OnAction();
};
