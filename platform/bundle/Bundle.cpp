/*
 * Finds the resources folder, reads Info.json from it once at construction, and answers from that
 * map or, for localisations, from the folder as it is at the time of the call.
 */
#include "Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace zentrope::platform {

// A missing file, malformed JSON or a top-level value other than an object all leave info_ empty.
Bundle::Bundle(QString resourcesPath) : resourcesPath_(std::move(resourcesPath)) {
    QFile file(QDir(resourcesPath_).filePath(QStringLiteral("Info.json")));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (doc.isObject()) info_ = doc.object().toVariantMap();
}

QString Bundle::defaultResourcesPath() {
    const QByteArray env = qgetenv("ZENTROPE_SHARE_DIR");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    // Resolves the link to the real program file, so /opt/z/bin/app gives /opt/z/share/zentrope,
    // whatever the working directory.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../share/zentrope"));
}

// Built on the first call and kept, so a later change of the environment variable has no effect.
const Bundle& Bundle::main() {
    static const Bundle bundle(defaultResourcesPath());
    return bundle;
}

std::optional<QString> Bundle::identifier() const {
    const QVariant v = info_.value(QStringLiteral("CFBundleIdentifier"));
    // A number or an empty string counts as no identifier.
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

QStringList Bundle::localizations() const {
    // Matched by suffix rather than a name filter: Qt turns a filter into a regular expression,
    // and compiling one is what would bring the expression engine's code in at start.
    QStringList names;
    const QLatin1String suffix(".lproj");
    for (const QString& entry : QDir(resourcesPath_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.size() > suffix.size() && entry.endsWith(suffix)) names.append(entry.chopped(suffix.size()));
    return names;
}

std::optional<QString> Bundle::pathForLocalization(const QString& name) const {
    const QString path = QDir(resourcesPath_).filePath(name + QStringLiteral(".lproj"));
    if (!QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

} // namespace zentrope::platform
