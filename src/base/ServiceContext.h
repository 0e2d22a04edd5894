#pragma once

#include "base/Clock.h"
#include "base/Prefs.h"
#include "base/ServiceAnswers.h"
#include "base/ServiceSettings.h"

#include <memory>

// What the parts that reach the service are handed by whoever builds them (the application
// object, or a test pointing them at the stand-in) instead of looking it up. The builder keeps it
// for as long as the parts it was handed to; they hold a reference, so there is one copy of each
// value and a change to it (a test making the service unreachable) reaches them all.
struct ServiceContext {
    // The service's hosts, client secret and extra trust: the one source of the service address.
    ServiceSettings settings;
    // The program's one preferences store: the tokens every request carries, the account, the
    // playlist. Its owner (the application object, or a test) outlives the context.
    Prefs& prefs;
    // Where every part reads the time; a test hands in one it moves itself.
    const Clock& clock = Clock::System();
    // Told of every real answer from the service's host. Shared by copies of the context: they
    // talk to the same service.
    std::shared_ptr<ServiceAnswers> answers = std::make_shared<ServiceAnswers>();

    // A context over `store` with the settings file as it is now (all defaults when there is
    // none).
    static ServiceContext FromSettingsFile(Prefs& store) {
        return ServiceContext{ServiceSettings::FromFile(ServiceSettings::DefaultPath()), store};
    }
};
