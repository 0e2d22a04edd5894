#pragma once

// Makes the windows follow the authenticator: its timers, the agreement, sign-in, connecting and
// main windows, and its alerts. The account windows only tell the authenticator what the user
// did; this is the one place, besides the application object, that looks windows up. The
// application object installs it once at start-up (tests of the windows install it themselves).
// Quitting stays with the application object (App), which listens to
// UserAuthenticator::QuitRequested.
//
// The windows it opens get `context`, the main window also `host` (which may be null); the flow
// follows `context`'s authenticator and lasts as long as `owner`, which keeps both alive.
class MainWindowHost;
class QObject;
struct WindowContext;
namespace AccountFlow {
void Install(const WindowContext& context, MainWindowHost* host, QObject* owner);
} // namespace AccountFlow
