#pragma once

#include "app/SharedWindow.h"

#include <QWidget>

class EULAWindow : public QWidget, public SharedWindow<EULAWindow> {
    Q_OBJECT
public:
    EULAWindow();
};
