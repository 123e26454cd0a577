#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace zentrope {

// Questions about the build: bundle identifier, development build, status name and the https
// addresses that the bundle information configures. Reads the bundle on every use.
namespace ZentropeConfiguration {

inline const QString bundleIdentifier = QStringLiteral("com.zentrope.app");
inline const QString displayName = QStringLiteral("Zentrope");
inline const QString versionInfoKey = QStringLiteral("CFBundleShortVersionString");
inline const QString privacyURLInfoKey = QStringLiteral("ZentropePrivacyURL");
inline const QString serviceURLInfoKey = QStringLiteral("ZentropeServiceURL");
inline const QString postHogProjectKeyInfoKey = QStringLiteral("ZentropePostHogProjectKey");
inline const QString postHogHostInfoKey = QStringLiteral("ZentropePostHogHost");
inline const QString updateFeedURLInfoKey = QStringLiteral("ZentropeUpdateFeedURL");
inline const QString updatePublicKeyInfoKey = QStringLiteral("ZentropeUpdatePublicKey");
inline const QString supportEmailInfoKey = QStringLiteral("ZentropeSupportEmail");

// The bundle information of the running program.
const QVariantMap& info();

// Deployment settings supplied through the bundle information; none when not configured.
std::optional<QUrl> postHogDefaultHost();
std::optional<QString> supportEmail();

// The running bundle's identifier, or `bundleIdentifier` when the bundle has none.
QString runningBundleIdentifier();
// True when the running identifier ends with ".dev".
bool isDevelopmentBuild();
bool isDevelopmentBuild(const QString& identifier);
// "Zentrope", or "Zentrope Dev" for a development build.
QString statusName();

// The value of an information key when it is text naming an https URL with a host.
std::optional<QUrl> httpsURL(const QString& infoKey, const QVariantMap& info);
// The base's scheme, host and port with the given path; no user, query or fragment.
std::optional<QUrl> serviceURL(const QString& path, const QUrl& base);
std::optional<QUrl> bugReportURL(const QUrl& base);

} // namespace ZentropeConfiguration

} // namespace zentrope
