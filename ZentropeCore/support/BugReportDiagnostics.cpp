/*
 * Collects facts about the application, the system and the displays, and lays them out as labelled
 * plain text. The current function takes one snapshot, using the two formatting helpers for the
 * system and display lines; text then works from the stored fields alone. Repeated calls to text
 * on an unchanged snapshot therefore give the same result, while a new snapshot may differ. Facts
 * that cannot be read become "unknown" or are left out, so a snapshot is still produced.
 */
#include "BugReportDiagnostics.h"

#include "Bundle.h"
#include "Permissions.h"
#include "PostCaptureSurface.h"
#include "Screens.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <sys/utsname.h>

namespace zentrope {

namespace {

// A value of os-release, unquoted as the format allows.
QString osReleaseValue(const QString& text, const QString& key) {
    for (const QString& line : text.split(u'\n')) {
        // The key must start the line and be followed by "=", so asking for NAME does not pick up
        // PRETTY_NAME. The first match wins, even with an empty value.
        if (!line.startsWith(key + u'=')) continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        return value;
    }
    return {};
}

} // namespace

QString BugReportDiagnostics::operatingSystemText(const QString& osRelease, const QString& kernelRelease) {
    QString name = osReleaseValue(osRelease, QStringLiteral("PRETTY_NAME"));
    // An absent key and an empty value look alike here, and both move on to the next choice.
    if (name.isEmpty()) name = osReleaseValue(osRelease, QStringLiteral("NAME"));
    if (name.isEmpty()) name = QStringLiteral("unknown");
    return kernelRelease.isEmpty() ? name : name + QStringLiteral(", kernel ") + kernelRelease;
}

QString BugReportDiagnostics::displayText(double width, double height, double scale) {
    // Converting NaN or infinity to an integer is undefined in C++, so those become 0. A 2560 by
    // 1440 screen at scale 1.5 reads "2560×1440 @1x".
    const auto cut = [](double value) { return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0; };
    return QStringLiteral("%1×%2 @%3x").arg(cut(width)).arg(cut(height)).arg(cut(scale));
}

BugReportDiagnostics BugReportDiagnostics::current() {
    BugReportDiagnostics facts;
    const QVariant version = ZentropeConfiguration::info().value(ZentropeConfiguration::versionInfoKey);
    // A missing version, or one stored as another type, is not converted but reported as unknown.
    facts.appVersion = version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("unknown");
    facts.isDevelopmentBuild = ZentropeConfiguration::isDevelopmentBuild();
    utsname names{};
    // When uname fails, the kernel part is dropped and the architecture reads "unknown".
    const bool named = uname(&names) == 0;
    QFile osRelease(QStringLiteral("/etc/os-release"));
    // The file name may be changed because the first open failed. If neither file opens, the read
    // yields nothing and the system name becomes "unknown".
    if (!osRelease.open(QIODevice::ReadOnly)) osRelease.setFileName(QStringLiteral("/usr/lib/os-release"));
    if (!osRelease.isOpen()) osRelease.open(QIODevice::ReadOnly);
    // Reads at most 64 KiB, which bounds the work on an unusually large file.
    facts.operatingSystem = operatingSystemText(QString::fromUtf8(osRelease.read(64 * 1024)),
                                                named ? QString::fromLocal8Bit(names.release) : QString());
    facts.architecture = named ? QString::fromLocal8Bit(names.machine) : QStringLiteral("unknown");
    facts.language = ZentropeLocalisation::language();
    for (const platform::ScreenInfo& screen : platform::Screens::current().screens())
        facts.displays << displayText(screen.frame.size.width, screen.frame.size.height, screen.scale);
    facts.screenRecordingGranted = platform::Permissions::current().screenCaptureGranted();
    facts.accessibilityGranted = platform::Permissions::current().accessibilityGranted();
    facts.postCaptureSurface = currentPostCaptureSurface() == PostCaptureSurface::editor ? QStringLiteral("editor")
                                                                                       : QStringLiteral("tinyPreview");
    return facts;
}

QString BugReportDiagnostics::text() const {
    const auto granted = [](bool value) { return value ? QStringLiteral("granted") : QStringLiteral("not granted"); };
    QStringList lines;
    lines << QStringLiteral("Zentrope: ") + appVersion + (isDevelopmentBuild ? QStringLiteral(" (development build)") : QString());
    lines << QStringLiteral("Linux: ") + operatingSystem;
    lines << QStringLiteral("Architecture: ") + architecture;
    lines << QStringLiteral("Language: ") + language;
    // An empty list is written as "none", so the line count stays at eight.
    lines << QStringLiteral("Displays: ") + (displays.isEmpty() ? QStringLiteral("none") : displays.join(QStringLiteral(", ")));
    lines << QStringLiteral("Screen Recording: ") + granted(screenRecordingGranted);
    lines << QStringLiteral("Accessibility: ") + granted(accessibilityGranted);
    lines << QStringLiteral("New captures open in: ") + postCaptureSurface;
    return lines.join(u'\n');
}

} // namespace zentrope
