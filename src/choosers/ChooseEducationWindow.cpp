/*
 * Opens the service video chooser for patient-education videos: a fixed description has it list
 * them from /api/list-edu and add the chosen one as an Education segment.
 */
#include "choosers/ChooseEducationWindow.h"

#include "playlist/PlaylistModel.h"

ChooseEducationWindow::ChooseEducationWindow(const ServiceContext& context,
                                             PlaylistEditing* playlist, QWidget* parent)
    : ServiceVideoChooser(context, playlist, parent,
                          {QStringLiteral("ChooseZUNOWindow"), 500,
                           QStringLiteral("Choose a patient education video:"), 428, true,
                           QStringLiteral("/api/list-edu"), Segment::Type::Education}) {}
