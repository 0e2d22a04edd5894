/*
 * A single-shot one-second timer that the caller must start; when it fires it emits
 * QuitRequested(0), then ends the event loop with code 0.
 */
#include "app/QuitDuplicateAppTimer.h"

#include <QCoreApplication>

QuitDuplicateAppTimer::QuitDuplicateAppTimer(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    setInterval(1000);
    connect(this, &QTimer::timeout, this, &QuitDuplicateAppTimer::OnAction);
}

void QuitDuplicateAppTimer::OnAction() {
    emit QuitRequested(0);
    QCoreApplication::exit(0);
}
