#include "Workspace.h"

#include "DesktopWorkspace.h"

#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<Workspace> Workspace::shared() {
    return SharedService<Workspace, DesktopWorkspace>::get();
}

void Workspace::setShared(std::shared_ptr<Workspace> workspace) {
    SharedService<Workspace, DesktopWorkspace>::set(std::move(workspace));
}

} // namespace zentrope::platform
