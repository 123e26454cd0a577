#include "PluginLoader.h"

#include "ZentropeLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>

ZENTROPE_LOGGING_CATEGORY(lcPlugins, "plugins")

namespace zentrope::platform {

namespace {

std::mutex loadLock;

// Loaded modules by name, or why one could not be loaded: a missing file does not appear
// while the program runs, so it is looked for once.
std::map<QString, std::expected<void*, QString>>& modules() {
    static std::map<QString, std::expected<void*, QString>> loaded;
    return loaded;
}

std::expected<void*, QString> open(const QString& name) {
    const QString path = PluginLoader::folder() + QLatin1Char('/') + name + QLatin1String(".so");
    // Its own symbols stay its own (RTLD_LOCAL); all are bound now, so that a module built
    // against other libraries fails here and not in the middle of a recording.
    if (void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const QString reason = QString::fromLocal8Bit(dlerror());
    qCWarning(lcPlugins).noquote() << "The module" << path << "could not be loaded:" << reason;
    return std::unexpected(QStringLiteral("The module %1 could not be loaded: %2").arg(path, reason));
}

} // namespace

QString PluginLoader::folder() {
    // The program's own file, with every symbolic link resolved by the kernel.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/') + QLatin1String(ZENTROPE_PLUGIN_FOLDER));
}

std::expected<void*, QString> PluginLoader::resolve(const QString& name, const char* symbol) {
    std::lock_guard lock(loadLock);
    auto found = modules().find(name);
    if (found == modules().end()) found = modules().emplace(name, open(name)).first;
    if (!found->second) return std::unexpected(found->second.error());
    dlerror();
    if (void* address = dlsym(*found->second, symbol)) return address;
    return std::unexpected(QStringLiteral("The module %1 has no %2.").arg(name, QString::fromLatin1(symbol)));
}

} // namespace zentrope::platform
