#pragma once

#include "choosers/ServiceVideoChooser.h"

// Adds one of the service's holiday greetings (a marketing-kind segment). No control of the
// main window opens it: greetings otherwise arrive inside loaded playlists.
struct ServiceContext;
class ChooseGreetingWindow : public ServiceVideoChooser {
    Q_OBJECT
public:
    ChooseGreetingWindow(const ServiceContext& context, PlaylistEditing* playlist, QWidget* parent);
};
