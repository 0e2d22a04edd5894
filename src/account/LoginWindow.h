#pragma once

#include "app/SharedWindow.h"

#include <QWidget>

class LoginWindow : public QWidget, public SharedWindow<LoginWindow> {
    Q_OBJECT
public:
    LoginWindow();
};
