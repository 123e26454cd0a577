#pragma once

#include <QString>
#include <QStringList>

namespace zentrope {

// Facts about the running application and the computer that help support reproduce a problem,
// as eight lines of plain text. Nothing here identifies the person: no names, paths, serial
// numbers or network data.
struct BugReportDiagnostics {
    QString appVersion;
    bool isDevelopmentBuild = false;
    QString operatingSystem; // "Debian GNU/Linux 12 (bookworm), kernel 6.1.0-18-amd64"
    QString architecture;    // the machine name of uname, e.g. "x86_64"
    QString language;
    QStringList displays; // "2560×1440 @1x", one per screen
    bool screenRecordingGranted = false;
    bool accessibilityGranted = false;
    QString postCaptureSurface; // "tinyPreview" or "editor"

    // The facts of this moment; main thread (it reads the screens). Never prompts.
    static BugReportDiagnostics current();
    // The operating system line from os-release text and a kernel release.
    static QString operatingSystemText(const QString& osRelease, const QString& kernelRelease);
    // Width×height of the frame in points and the scale, each cut towards zero.
    static QString displayText(double width, double height, double scale);

    QString text() const;

    friend bool operator==(const BugReportDiagnostics&, const BugReportDiagnostics&) = default;
};

} // namespace zentrope
