#pragma once

#include "choosers/ServiceVideoChooser.h"

// Adds one of the service's patient-education videos, optionally its captioned version.
class ChooseZUNOWindow : public ServiceVideoChooser {
    Q_OBJECT
public:
    ChooseZUNOWindow(PlaylistEditing* playlist, QWidget* parent);
};
