/*
 * Reads typed settings from the running bundle's information map and builds https addresses. A
 * setting with the wrong type or no usable content comes back as none, so callers test only for
 * presence. The running identifier decides whether this is a development build, and that in turn
 * decides the status name.
 */
#include "ZentropeConfiguration.h"

#include "Bundle.h"

namespace zentrope::ZentropeConfiguration {

const QVariantMap& info() { return platform::Bundle::main().info(); }

std::optional<QUrl> postHogDefaultHost() { return httpsURL(postHogHostInfoKey, info()); }

std::optional<QString> supportEmail() {
    const QVariant v = info().value(supportEmailInfoKey);
    // The type is tested first because toString would also turn a number such as 42 into text.
    if (v.typeId() != QMetaType::QString || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

QString runningBundleIdentifier() { return platform::Bundle::main().identifier().value_or(bundleIdentifier); }

bool isDevelopmentBuild(const QString& identifier) { return identifier.endsWith(QStringLiteral(".dev")); }

bool isDevelopmentBuild() { return isDevelopmentBuild(runningBundleIdentifier()); }

QString statusName() { return isDevelopmentBuild() ? QStringLiteral("Zentrope Dev") : displayName; }

std::optional<QUrl> httpsURL(const QString& infoKey, const QVariantMap& info) {
    const QVariant v = info.value(infoKey);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    // Strict parsing makes a malformed address invalid, where QUrl's default mode would try to
    // correct it.
    const QUrl url(v.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> serviceURL(const QString& path, const QUrl& base) {
    if (!base.isValid() || base.scheme() != QStringLiteral("https") || base.host().isEmpty()) return std::nullopt;
    QUrl url;
    url.setScheme(base.scheme());
    url.setHost(base.host());
    // A base without a port gives -1, which setPort takes as no port.
    url.setPort(base.port());
    url.setPath(path);
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<QUrl> bugReportURL(const QUrl& base) { return serviceURL(QStringLiteral("/bug-report"), base); }

} // namespace zentrope::ZentropeConfiguration
