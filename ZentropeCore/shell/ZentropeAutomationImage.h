#pragma once

#include <QByteArray>
#include <QString>

namespace zentrope {

// An image handed to an automation caller: PNG bytes, a file name ending in ".png" and the
// PNG type identifier.
struct ZentropeAutomationImage {
    static inline const QString pngTypeIdentifier = QStringLiteral("public.png");

    QByteArray data;
    QString fileName;
    QString typeIdentifier = pngTypeIdentifier;

    friend bool operator==(const ZentropeAutomationImage&, const ZentropeAutomationImage&) = default;
};

} // namespace zentrope
