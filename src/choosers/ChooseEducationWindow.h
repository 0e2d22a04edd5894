#pragma once

#include "choosers/ServiceVideoChooser.h"

// Adds one of the service's patient-education videos, optionally its captioned version.
struct ServiceContext;
class ChooseEducationWindow : public ServiceVideoChooser {
    Q_OBJECT
public:
    ChooseEducationWindow(const ServiceContext& context, PlaylistEditing* playlist,
                          QWidget* parent);
};
