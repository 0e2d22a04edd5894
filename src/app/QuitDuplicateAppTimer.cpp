#include "app/QuitDuplicateAppTimer.h"

#include <QCoreApplication>

QuitDuplicateAppTimer::QuitDuplicateAppTimer(QObject* parent) : QTimer(parent) {
    setSingleShot(true);
    setInterval(1000);
    connect(this, &QTimer::timeout, this, &QuitDuplicateAppTimer::Event_Action);
}

void QuitDuplicateAppTimer::Event_Action() {
    emit QuitRequested(0);
    QCoreApplication::exit(0);
}
