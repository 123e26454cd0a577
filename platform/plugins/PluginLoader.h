#pragma once

// Loads the plug-in modules of the services whose libraries are too large to map at start-up
// (video, text recognition, barcodes, faces, phone numbers; see cmake/ZentropePlugin.cmake).
// A module is looked for only in the plug-in folder beside the running program
// (<prefix>/lib/zentrope/plugins for <prefix>/bin/zentrope), never in the current folder or on
// a search path. Each module is loaded once, on first use, and stays loaded.

#include <QString>

#include <expected>

// Marks a module's one extern "C" factory; everything else in a module is hidden.
#define ZENTROPE_PLUGIN_ENTRY __attribute__((visibility("default")))

namespace zentrope::platform {

class PluginLoader {
public:
    // The plug-in folder of the running program.
    static QString folder();

    // The address of `symbol` in module `name` ("<name>.so"), loading the module the first
    // time. The error says which file could not be loaded or lacks the symbol, and why. Any
    // thread.
    static std::expected<void*, QString> resolve(const QString& name, const char* symbol);

    // The object a module's factory `Module* symbol()` hands out.
    template <typename Module>
    static std::expected<Module*, QString> load(const QString& name, const char* symbol) {
        const auto factory = resolve(name, symbol);
        if (!factory) return std::unexpected(factory.error());
        return reinterpret_cast<Module* (*)()>(*factory)();
    }
};

} // namespace zentrope::platform
