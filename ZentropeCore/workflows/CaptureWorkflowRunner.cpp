/*
 * Does two steps of a workflow run: putting a capture on its frame, and saving an image to disk.
 * Both report failure through the std::expected they return. The save works in a fixed order,
 * encode, create the folder, choose a name, write, and the first failure ends it, so an image that
 * cannot be encoded leaves no new folder behind.
 */
#include "CaptureWorkflowRunner.h"

#include "CaptureWorkflowFileName.h"
#include "SavedImageEncoder.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFile>

namespace zentrope {

QString errorDescription(CaptureWorkflowError error) {
    switch (error) {
    case CaptureWorkflowError::frameFailed: return L("Zentrope could not apply the workflow's frame to this capture.");
    case CaptureWorkflowError::encodingFailed: return L("Zentrope could not encode the selected image format.");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

namespace CaptureWorkflowRunner {

std::expected<ImageRef, CaptureWorkflowError> output(const ImageRef& image, const CaptureWorkflowAction& frame) {
    const ShareReadyFrameConfiguration configuration = frame.frameConfiguration();
    if (!configuration.usesFrame()) return image;
    ImageRef framed = configuration.render(image);
    if (!framed) return std::unexpected(CaptureWorkflowError::frameFailed);
    return framed;
}

std::expected<QString, QString> save(const ImageRef& image, double scale, const CaptureWorkflowAction& action,
                                     CaptureWorkflowMode mode, const QDateTime& date, std::int64_t counter) {
    const SavedImageFormat format = action.imageFormat();
    const std::optional<QByteArray> data = SavedImageEncoder::data(*image, format, action.saveAtOneX, scale);
    if (!data) return std::unexpected(errorDescription(CaptureWorkflowError::encodingFailed));
    const QString folder = action.folderURL();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return std::unexpected(LF("The folder “%1$@” could not be created.", folder));
    const QString name = CaptureWorkflowFileName::render(action.fileNameTemplate, date, mode, counter);
    const QString path = CaptureWorkflowFileName::uniqueURL(folder, name, fileExtension(format));
    // Another program may have taken the name since it was chosen: that fails instead of
    // replacing its file.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return std::unexpected(file.errorString());
    // write may only fill QFile's buffer, so a full disk can first show at flush.
    if (file.write(*data) != data->size() || !file.flush()) {
        // Read before remove, which resets the file's error.
        const QString description = file.errorString();
        // NewOnly created this file, so removing the partial write deletes nothing older.
        file.remove();
        return std::unexpected(description);
    }
    return path;
}

} // namespace CaptureWorkflowRunner

} // namespace zentrope
