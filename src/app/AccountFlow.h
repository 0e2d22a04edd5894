#pragma once

// Makes the windows follow the authenticator: its timers, the agreement, sign-in, connecting and
// main windows, and its alerts. The account windows only tell the authenticator what the user
// did; this is the one place, besides the application object, that looks windows up. The
// application object installs it once at start-up (tests of the windows install it themselves).
// Quitting stays with the application object (App), which listens to
// UserAuthenticator::QuitRequested. Installing twice does nothing.
namespace AccountFlow {
void Install();
} // namespace AccountFlow
