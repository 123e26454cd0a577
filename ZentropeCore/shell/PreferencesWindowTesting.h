/*
 * Replaces the process-wide permissions and dock presence with fakes for its lifetime and puts
 * them back on destruction, so two fixtures should not overlap. Tests fill in hostedPanes, then
 * call make() for the controller.
 */
#pragma once

// A preferences window over a settings domain of its own, with fake desktop services.

#include "DockPresence.h"
#include "PreferencesWindowController.h"

#include "FakeDialogs.h"
#include "FakeLoginItem.h"
#include "FakePermissions.h"
#include "FakePresence.h"
#include "MemoryUserDefaults.h"
#include "Permissions.h"

#include <memory>

namespace zentrope::testing {

struct PreferencesWindowFixture {
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<platform::FakeLoginItem> loginItem = std::make_shared<platform::FakeLoginItem>();
    std::shared_ptr<platform::FakeDialogs> dialogs = std::make_shared<platform::FakeDialogs>();
    std::shared_ptr<platform::FakePermissions> permissions = std::make_shared<platform::FakePermissions>();
    std::shared_ptr<platform::FakePresence> presence = std::make_shared<platform::FakePresence>();
    std::optional<int> screenHeight = 1000;
    PreferencesHostedPanes hostedPanes;
    std::unique_ptr<PreferencesWindowController> controller;

    PreferencesWindowFixture() {
        platform::Permissions::setCurrent(permissions);
        // Presence work runs at once, whatever delay it is given, so tests see its effect without
        // waiting.
        DockPresence::reset({presence, [] { return 1000.0; }, [](double, std::function<void()> work) { work(); }});
    }
    ~PreferencesWindowFixture() {
        // The controller goes first, while the fakes it may still use are installed.
        controller.reset();
        platform::Permissions::setCurrent(nullptr);
        DockPresence::reset();
    }

    ZentropePreferencesStore store() const { return ZentropePreferencesStore(defaults); }

    // hostedPanes is copied here, but screenHeight is read through the fixture at each query. A
    // second call destroys the earlier controller, so references to it dangle.
    PreferencesWindowController& make() {
        controller = std::make_unique<PreferencesWindowController>(
            store(), nullptr,
            PreferencesWindowController::Environment{hostedPanes, loginItem, dialogs, [this] { return screenHeight; }});
        return *controller;
    }
    const PreferencesWindowController::Controls& controls() const { return controller->controls(); }
};

} // namespace zentrope::testing
