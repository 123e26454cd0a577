// Shortcuts and redaction rules are JSON kept in the settings file: any stored bytes must read
// as valid values or none, and what is read must store and read back unchanged.

#include "MemoryUserDefaults.h"
#include "ZentropePreferencesStore.h"

#include <cstdint>
#include <cstdlib>

using namespace zentrope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto defaults = std::make_shared<platform::MemoryUserDefaults>();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    defaults->setValue(ZentropePreferencesStore::shortcutsKey, bytes);
    defaults->setValue(ZentropePreferencesStore::redactionRulesKey, bytes);
    ZentropePreferencesStore store(defaults);

    const auto shortcuts = store.shortcuts();
    const auto rules = store.redactionRules();
    (void)store.privateHandoffDetection();

    store.setShortcuts(shortcuts);
    store.setRedactionRules(rules);
    if (store.shortcuts() != shortcuts || store.redactionRules() != rules) std::abort();
    return 0;
}
