/*
 * Turns the workspace's list of applications into RunningApp values, leaving out terminated ones,
 * this process and those without a usable name.
 */
#include "RunningApp.h"

#include "Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zentrope {

std::vector<RunningApp> RunningApp::scan() {
    return scan(*platform::Workspace::shared(), QCoreApplication::applicationPid());
}

std::vector<RunningApp> RunningApp::scan(platform::Workspace& workspace, std::int64_t ownProcess) {
    std::vector<RunningApp> apps;
    for (const platform::RunningApplication& application : workspace.runningApplications()) {
        if (!application.isRegular || application.isTerminated || application.processIdentifier == ownProcess) continue;
        std::optional<QString> name = application.localizedName;
        // An application without a localised name is called after its desktop entry's file, less
        // the last suffix: "org.sample.viewer.desktop" gives "org.sample.viewer".
        if (!name && application.bundleURL) name = QFileInfo(application.bundleURL->path()).completeBaseName();
        if (!name || name->isEmpty()) continue;
        apps.push_back({*name, application.bundleIdentifier, application.bundleURL,
                        std::int32_t(application.processIdentifier)});
    }
    return apps;
}

} // namespace zentrope
