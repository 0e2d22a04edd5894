#pragma once

#include "account/UserAuthenticator.h"
#include "account/WindowContext.h"
#include "base/ServiceContext.h"
#include "widgets/AppMenu.h"

// What a test hands the windows it opens, as the application object does: an authenticator and
// a menu bar of its own over the service context it is given (the stand-in's, or the defaults of
// the test's HOME). Made after the QApplication; it outlives the windows opened with it.
class TestWindows {
public:
    explicit TestWindows(const ServiceContext& service)
        : mAuthenticator(service), mContext{service, mAuthenticator, mMenu} {}
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    const WindowContext& context() const { return mContext; }
    UserAuthenticator& authenticator() { return mAuthenticator; }
    AppMenu& menu() { return mMenu; }

private:
    UserAuthenticator mAuthenticator;
    AppMenu mMenu;
    WindowContext mContext;
};
