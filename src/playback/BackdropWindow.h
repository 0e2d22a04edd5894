#pragma once

#include "app/SharedWindow.h"

#include <QWidget>

// The full-screen playback window.
class BackdropWindow : public QWidget, public SharedWindow<BackdropWindow> {
    Q_OBJECT
public:
    BackdropWindow();
};
