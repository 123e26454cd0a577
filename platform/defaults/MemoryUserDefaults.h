#pragma once

#include "UserDefaults.h"

#include <QMutex>
#include <QVariantMap>

namespace zentrope::platform {

// A domain that lives in memory only; tests give each case its own.
class MemoryUserDefaults final : public UserDefaults {
public:
    MemoryUserDefaults() = default;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void removeValue(const QString& key) override;
    QStringList keys() const override;
    bool contains(const QString& key) const;

private:
    mutable QMutex mutex_;
    QVariantMap values_;
};

} // namespace zentrope::platform
