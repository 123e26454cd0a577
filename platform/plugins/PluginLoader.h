#pragma once

// Loads the plug-in modules of the services whose libraries are too large to map at start-up
// (video, text recognition, barcodes, faces, phone numbers, language, accessibility; see
// cmake/ZentropePlugin.cmake).
// A module is looked for only in the plug-in folder beside the running program
// (<prefix>/lib/zentrope/plugins for <prefix>/bin/zentrope), never in the current folder or on
// a search path. Each module is loaded once, on first use, and stays loaded.

#include <QString>

#include <expected>
#include <mutex>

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

// A module's object for a service's front: loaded by the first call from any thread, then kept.
template <typename Module>
class LazyModule {
public:
    LazyModule(QString name, const char* symbol) : name_(std::move(name)), symbol_(symbol) {}

    const std::expected<Module*, QString>& get() const {
        std::call_once(loaded_, [this] { module_ = PluginLoader::load<Module>(name_, symbol_); });
        return module_;
    }
    // Null when the module could not be loaded; the loader has said why in the log.
    Module* orNull() const { return get().value_or(nullptr); }

private:
    QString name_;
    const char* symbol_;
    mutable std::once_flag loaded_;
    mutable std::expected<Module*, QString> module_ = std::unexpected(QString());
};

} // namespace zentrope::platform
