/*
 * Keeps settings in a map guarded by one mutex, which each method locks for itself. Values are
 * normalised as for a stored domain.
 */
#include "MemoryUserDefaults.h"

namespace zentrope::platform {

QVariant MemoryUserDefaults::value(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value) {
    // Comes before the lock: removeValue takes the same non-recursive mutex and would deadlock
    // under it.
    if (!value.isValid()) {
        removeValue(key);
        return;
    }
    const QVariant stored = normalised(value);
    // A value that cannot be stored leaves the earlier one in place.
    if (!stored.isValid()) return;
    QMutexLocker lock(&mutex_);
    values_.insert(key, stored);
}

void MemoryUserDefaults::removeValue(const QString& key) {
    QMutexLocker lock(&mutex_);
    values_.remove(key);
}

bool MemoryUserDefaults::contains(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

QStringList MemoryUserDefaults::keys() const {
    QMutexLocker lock(&mutex_);
    return values_.keys();
}

} // namespace zentrope::platform
