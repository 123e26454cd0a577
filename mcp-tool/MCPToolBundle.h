#pragma once

#include <optional>
#include <string>

namespace zentrope {

// What zentrope-mcp knows about the installation it lies in. The install layout is the bundle:
// bin/zentrope-mcp beside bin/zentrope, with the bundle information in
// ../share/zentrope/Info.json. Outside such a layout it runs "outside a bundle".
struct MCPToolBundle {
    // The identifier whose socket is used: $ZENTROPE_BUNDLE_ID when set (even empty), else the
    // bundle's, else "com.zentrope.app".
    std::string bundleIdentifier;
    // The bundle's version text, else "0".
    std::string version;
    // The sibling application to start when nobody listens; none outside a bundle.
    std::optional<std::string> application;

    // The bundle around the program file in `programFolder`.
    static MCPToolBundle locate(const std::string& programFolder);
    // The folder of the running program (/proc/self/exe).
    static std::string runningProgramFolder();
};

} // namespace zentrope
