#pragma once

// Makes the windows follow the authenticator: its timers, the sign-in, connecting and main
// windows, and its alerts. Quitting stays with the application object (App), which listens to
// UserAuthenticator::QuitRequested. Installing twice does nothing.
namespace AccountFlow {
void Install();
} // namespace AccountFlow
