#pragma once

#include "app/SharedWindow.h"

#include <QWidget>

class ConnectWindow : public QWidget, public SharedWindow<ConnectWindow> {
    Q_OBJECT
public:
    ConnectWindow();
};
