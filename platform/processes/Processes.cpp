/*
 * Hands out the service as a shared_ptr, so a caller's copy stays valid after setShared puts
 * another in place.
 */
#include "Processes.h"

#include "ProcfsProcesses.h"
#include "SharedService.h"

namespace zentrope::platform {

std::shared_ptr<Processes> Processes::shared() { return SharedService<Processes, ProcfsProcesses>::get(); }

void Processes::setShared(std::shared_ptr<Processes> processes) {
    SharedService<Processes, ProcfsProcesses>::set(std::move(processes));
}

} // namespace zentrope::platform
