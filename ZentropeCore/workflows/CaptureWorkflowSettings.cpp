/*
 * Reads and writes the workflow library and the file name counter in a key-value store. A read
 * returns a complete document untouched; otherwise it sets the stored value aside, then falls back
 * to the readable workflows, the older setting or the default library, in that order, and stores
 * the result through the same setter that callers use. The methods are const because the state
 * lives in the store, so even a read can write.
 */
#include "CaptureWorkflowSettings.h"

#include "SendToSettings.h"
#include "UserDefaults.h"
#include "ZentropeLogging.h"
#include "ZentropePreferencesStore.h"

#include <QSet>

#include <limits>

namespace zentrope {

namespace {
ZENTROPE_LOGGING_CATEGORY(lcWorkflowSettings, "workflows")
constexpr qsizetype maximumAsideBytes = 256 * 1024;
} // namespace

CaptureWorkflowSettings::CaptureWorkflowSettings(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(defaults ? std::move(defaults) : ZentropePreferencesStore::standard().defaults()) {}

CaptureWorkflowLibrary CaptureWorkflowSettings::captureWorkflows() const {
    const QVariant stored = defaults_->value(captureWorkflowsKey);
    std::optional<CaptureWorkflowLibrary::DocumentReading> reading;
    // A value of another type leaves the reading empty and is treated like an unreadable document.
    if (stored.typeId() == QMetaType::QByteArray) reading = CaptureWorkflowLibrary::fromDocument(stored.toByteArray());
    if (reading && reading->isComplete) return reading->library;
    // What is about to be replaced stays in the settings, so that no workflow is lost silently.
    if (stored.isValid()) keepAside(stored);
    if (reading && !reading->library.workflows.empty()) {
        setCaptureWorkflows(reading->library);
        return reading->library;
    }
    // Also reached when the current document exists but yields no workflow.
    const QVariant older = defaults_->value(captureWorkflowKey);
    std::optional<CaptureWorkflowLibrary> migrated;
    if (older.typeId() == QMetaType::QByteArray) migrated = CaptureWorkflowLibrary::fromSingleWorkflow(older.toByteArray());
    const CaptureWorkflowLibrary library = migrated ? *migrated : CaptureWorkflowLibrary();
    setCaptureWorkflows(library);
    return library;
}

void CaptureWorkflowSettings::keepAside(const QVariant& stored) const {
    // A runaway document would push the whole settings file past the size it is read at.
    if (stored.typeId() == QMetaType::QByteArray && stored.toByteArray().size() > maximumAsideBytes) {
        qCWarning(lcWorkflowSettings) << "Unreadable workflows of" << stored.toByteArray().size()
                                      << "bytes are too large to keep aside";
        return;
    }
    defaults_->setValue(unreadableCaptureWorkflowsKey, stored);
}

void CaptureWorkflowSettings::setCaptureWorkflows(const CaptureWorkflowLibrary& library) const {
    // Written before the older setting is removed, so one of the two is present throughout.
    defaults_->setValue(captureWorkflowsKey, library.document());
    defaults_->removeValue(captureWorkflowKey);
    QSet<QString> keeping;
    for (const CaptureWorkflow& workflow : library.workflows) keeping.insert(SendToSettings::uuidString(workflow.id));
    // Pruning needs the ids of the whole library: a workflow left out of the set counts as gone.
    SendToSettings(defaults_).pruneSendToMemory(keeping);
}

std::int64_t CaptureWorkflowSettings::captureWorkflowCounter() const {
    const QVariant stored = defaults_->value(captureWorkflowCounterKey);
    // A missing value or one of another type counts as 0, so the next number is 1.
    return stored.typeId() == QMetaType::LongLong ? stored.toLongLong() : 0;
}

std::int64_t CaptureWorkflowSettings::nextCaptureWorkflowCounter() const {
    const std::int64_t current = captureWorkflowCounter();
    // At the very top the counter stays: it never wraps to negative numbers.
    const std::int64_t next = current == std::numeric_limits<std::int64_t>::max() ? current : current + 1;
    // The qlonglong cast gives the type that captureWorkflowCounter checks for; another type would
    // read back as 0.
    defaults_->setValue(captureWorkflowCounterKey, qlonglong(next));
    return next;
}

} // namespace zentrope
