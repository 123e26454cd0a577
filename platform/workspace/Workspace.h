#pragma once

#include <QUrl>

#include <memory>

namespace zentrope::platform {

// The desktop's workspace: opening addresses in the applications the user chose for them.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Hands the address to the desktop (a browser, the mail program, …). Returns whether the
    // desktop accepted it.
    virtual bool openURL(const QUrl& url) = 0;

    // The workspace the application uses: the desktop's unless another was set.
    static std::shared_ptr<Workspace> shared();
    static void setShared(std::shared_ptr<Workspace> workspace);
};

} // namespace zentrope::platform
