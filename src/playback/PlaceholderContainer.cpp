#include "playback/PlaceholderContainer.h"

#include "playback/PlaybackTiming.h"

PlaceholderContainer::PlaceholderContainer(QWidget* parent) : PlayerContainer(parent) {
    setObjectName(QStringLiteral("PlaceholderContainer"));
}

void PlaceholderContainer::StatusCheckTimer_Action() {
    if (PlaybackTiming::Expired(StartTime(), PlaybackTiming::Now()))
        Finish();
}
