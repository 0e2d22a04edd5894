#pragma once

#include "choosers/ServiceVideoChooser.h"

// Adds one of the service's patient-education videos, optionally its captioned version.
struct ServiceContext;
class ChooseZUNOWindow : public ServiceVideoChooser {
    Q_OBJECT
public:
    ChooseZUNOWindow(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent);
};
