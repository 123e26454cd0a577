#pragma once

#include "Workspace.h"

#include <vector>

namespace zentrope::platform {

// Records the addresses it is asked to open, for tests.
class FakeWorkspace final : public Workspace {
public:
    bool openURL(const QUrl& url) override {
        openedURLs.push_back(url);
        return accepts;
    }

    std::vector<QUrl> openedURLs;
    bool accepts = true;
};

} // namespace zentrope::platform
