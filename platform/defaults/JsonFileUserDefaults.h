#pragma once

#include "UserDefaults.h"

#include <QMutex>
#include <QVariantMap>

namespace zentrope::platform {

// The Linux user-defaults domain: one JSON object in a file, data as {"$data": base64}.
// Every change is written at once, atomically (temporary file and rename); a write that fails
// (a full disk) keeps the previous file, is logged and reported (see setOnWriteFailure). A
// setting that holds text which is not well-formed UTF-8 is set aside alone: the others are
// read, and the file as it was is kept beside. A file that cannot be read as a JSON object,
// nests too deep, is not a regular file or is implausibly large is moved aside (never
// overwritten) and reads as empty. Temporary files left by an interrupted write are removed
// when the domain is opened.
class JsonFileUserDefaults final : public UserDefaults {
public:
    explicit JsonFileUserDefaults(QString path);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void removeValue(const QString& key) override;
    QStringList keys() const override;

    const QString& path() const { return path_; }

private:
    void removeStaleTemporaryFiles() const;
    void load();
    QString asidePath() const;
    void save() const;

    QString path_;
    mutable QMutex mutex_;
    QVariantMap values_;
};

} // namespace zentrope::platform
