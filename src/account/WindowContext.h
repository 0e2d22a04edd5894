#pragma once

class AppMenu;
class UserAuthenticator;
struct ServiceContext;

// What the program's windows are handed by whoever opens them (the application object and the
// account flow, or a test): the service, the sign-in and the menu bar's items. The opener keeps
// all three alive for as long as the windows it opened.
struct WindowContext {
    const ServiceContext& service;
    UserAuthenticator& authenticator;
    AppMenu& menu;
};
