/*
 * Opens the service video chooser for holiday greetings: a fixed description has it list them from
 * /api/list-greeting and add the chosen one as a Marketing segment.
 */
#include "choosers/ChooseGreetingWindow.h"

#include "playlist/PlaylistModel.h"

ChooseGreetingWindow::ChooseGreetingWindow(const ServiceContext& context, PlaylistEditing* playlist,
                                           QWidget* parent)
    : ServiceVideoChooser(context, playlist, parent,
                          {QStringLiteral("ChooseGreetingWindow"), 342,
                           QStringLiteral("Choose a holiday greeting:"), 270, false,
                           QStringLiteral("/api/list-greeting"), Segment::Type::Marketing}) {}
