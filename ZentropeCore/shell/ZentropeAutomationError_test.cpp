#include "ZentropeAutomationError.h"

#include "TemporaryCaptureStore.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace zentrope {
namespace {

// A capture that could not be staged is told by the system's own reason: the common ones in the
// person's words, any other as the system says it, and none only when there was none.
TEST(ZentropeAutomationError, AStagingFailureSaysWhatTheSystemSaid) {
    const QString prefix = QStringLiteral("Zentrope could not save the image to its captures folder");
    const struct {
        TemporaryCaptureStore::StagingFailure failure;
        QString said;
    } cases[] = {
        {{true, 0, {}}, prefix + ": it is a symbolic link or not a folder of yours."},
        {{false, EROFS, QStringLiteral("Read-only file system")}, prefix + ": the file system is read-only."},
        {{false, EACCES, QStringLiteral("Permission denied")}, prefix + ": permission denied."},
        {{false, EPERM, QStringLiteral("Operation not permitted")}, prefix + ": permission denied."},
        {{false, ENOSPC, QStringLiteral("No space left on device")}, prefix + ": the disk is full."},
        {{false, EDQUOT, QStringLiteral("Disk quota exceeded")}, prefix + ": the disk is full."},
        {{false, EFBIG, QStringLiteral("File too large")}, prefix + ": File too large"},
        {{}, prefix + "."},
    };
    for (const auto& c : cases) {
        const ZentropeAutomationError error = ZentropeAutomationError::notStaged(c.failure);
        EXPECT_EQ(error.kind(), ZentropeAutomationError::Kind::notStaged);
        EXPECT_EQ(error.localizedDescription(), c.said) << c.failure.code;
    }
}

} // namespace
} // namespace zentrope
