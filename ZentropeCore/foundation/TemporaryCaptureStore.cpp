#include "TemporaryCaptureStore.h"

#include "CheckedFileWriter.h"
#include "Dispatch.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLogging.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace zentrope::TemporaryCaptureStore {

ZENTROPE_LOGGING_CATEGORY(lcCaptures, "captures")

namespace {

constexpr auto privateFile = QFile::ReadOwner | QFile::WriteOwner;
// The scale of a capture being staged, until its image is written.
const QString pendingScaleFileName = QStringLiteral("active-scale.pending");
constexpr int reservationAttempts = 32;

const QStringList stagedExportExtensions{QStringLiteral("pdf"), QStringLiteral("mp4"), QStringLiteral("gif")};

struct State {
    std::optional<QString> folder;
    int pendingStages = 0;
    std::unique_ptr<platform::RepeatingTimer> expiryTimer;
};

State& state() {
    static State instance;
    return instance;
}

const QString& defaultFolder() {
    static const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' +
                                ZentropeConfiguration::runningBundleIdentifier() + QStringLiteral("/captures");
    return path;
}

QString pathOf(const QString& fileName) { return folder() + u'/' + fileName; }

StagingFailure systemFailure(int code) { return {false, code, QString::fromLocal8Bit(std::strerror(code))}; }

// Makes the folder with the mode, and the folders above it that are missing with the usual
// mode. 0, or the error of the first that could not be made: the folder that could not be
// made below a read-only one fails as missing, which would hide the reason.
int makeFolders(const QByteArray& path, mode_t mode) {
    if (::mkdir(path.constData(), mode) == 0) return 0;
    if (errno != ENOENT) return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0) return ENOENT;
    if (const int above = makeFolders(path.left(slash), 0777); above != 0 && above != EEXIST) return above;
    return ::mkdir(path.constData(), mode) == 0 ? 0 : errno;
}

// The folder private to the user: made 0700 when missing; an existing one must be a real
// folder of this user (a symbolic link is refused, never followed) and is made private through
// a descriptor opened without following links, so no other folder's mode is ever changed.
std::expected<void, StagingFailure> createFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (const int code = makeFolders(name, 0700); code != EEXIST) {
        if (code == 0) return {};
        qCWarning(lcCaptures).noquote() << "Cannot create the captures folder" << path << std::strerror(code);
        return std::unexpected(systemFailure(code));
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    const bool ours = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    // Our own folder that cannot be made private says why: a read-only file system, mostly.
    const int code = ours && (info.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0 ? errno : 0;
    if (fd >= 0) ::close(fd);
    if (ours && code == 0) return {};
    if (ours) {
        qCWarning(lcCaptures).noquote() << "Cannot make the captures folder" << path << "private:" << std::strerror(code);
        return std::unexpected(systemFailure(code));
    }
    qCWarning(lcCaptures).noquote() << "Nothing is staged: the captures folder" << path
                                    << "is a symbolic link or not a private folder of this user";
    return std::unexpected(StagingFailure{true, 0, {}});
}

// Writes through a temporary file that replaces the target only once complete, so a reader
// never sees half a file; the temporary file is made private before anything is written.
// A full disk must not leave a short file in place of the data.
std::expected<void, StagingFailure> writeAtomically(const QString& path, const QByteArray& data) {
    const auto written = platform::CheckedFileWriter::write(path, data, privateFile);
    if (written) return {};
    qCWarning(lcCaptures).noquote() << "Cannot write" << path << written.error().reason;
    return std::unexpected(StagingFailure{false, written.error().code, written.error().reason});
}

// What staging the current capture writes, taken on the main thread.
struct Staging {
    QString folder;
    QByteArray png;
    QByteArray scale;
};

void removeStaged(const QString& folder) {
    QFile::remove(folder + u'/' + activeCaptureFileName);
    QFile::remove(folder + u'/' + activeScaleFileName);
    QFile::remove(folder + u'/' + pendingScaleFileName);
}

// Runs on the staging queue: the writes and their disk syncs stay off the main thread.
// The previous pair stays until the new one is safely written: the scale waits under a name of
// its own while the image replaces the previous one, and takes its place only after that. A
// full disk thus keeps the previous capture whole.
Staged writeStaged(const Staging& staging) {
    const QString path = staging.folder + u'/' + activeCaptureFileName;
    const QString pendingScale = staging.folder + u'/' + pendingScaleFileName;
    std::expected<void, StagingFailure> written = createFolder(staging.folder);
    if (written) written = writeAtomically(pendingScale, staging.scale);
    if (written) written = writeAtomically(path, staging.png);
    if (!written) {
        QFile::remove(pendingScale);
        return std::unexpected(written.error());
    }
    const QString scale = staging.folder + u'/' + activeScaleFileName;
    const auto replaced = platform::CheckedFileWriter::replace(pendingScale, scale);
    if (replaced) return path;
    // The new image with the previous scale would restore wrongly sized: neither stays.
    qCWarning(lcCaptures).noquote() << "Cannot write" << scale << replaced.error().reason;
    removeStaged(staging.folder);
    return std::unexpected(StagingFailure{false, replaced.error().code, replaced.error().reason});
}

// One queue for every change to the staged pair, so stages and discards keep their order.
// Never destroyed: its thread must outlive any static clean-up that might still stage.
platform::SerialQueue& stagingQueue() {
    static auto* queue = new platform::SerialQueue(QStringLiteral("com.zentrope.capture-staging"));
    return *queue;
}

bool isFresh(const QFileInfo& info, const QDateTime& now) {
    const QDateTime modified = info.lastModified();
    return modified.isValid() && modified > now.addSecs(-expirySeconds);
}

bool isStoreFile(const QFileInfo& info) {
    if (info.isDir() && !info.isSymLink()) return false;
    const QString name = info.fileName();
    return name.startsWith(QStringLiteral("drag-")) ||
           (name.startsWith(QStringLiteral("Zentrope-")) && stagedExportExtensions.contains(info.suffix())) ||
           name == activeCaptureFileName || name == activeScaleFileName || name == pendingScaleFileName;
}

// Shortest text that reads back to the same number, always with a fraction or exponent:
// 2 → "2.0", 1.5 → "1.5".
QByteArray scaleText(double scale) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, scale);
    QByteArray text(buffer, result.ptr - buffer);
    if (!text.contains('.') && !text.contains('e') && std::isfinite(scale)) text += ".0";
    return text;
}

// A stored scale that is missing, unreadable, not a number, infinite or below 1 reads as 1.
double readScale() {
    QFile file(pathOf(activeScaleFileName));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    bool ok = false;
    const double scale = QString::fromUtf8(file.readAll()).toDouble(&ok);
    return ok && std::isfinite(scale) && scale >= 1 ? scale : 1;
}

// Our own file, so Qt's default allocation limit (which a tall scrolling capture exceeds)
// does not apply.
std::optional<QImage> readStagedImage() {
    QImageReader reader(pathOf(activeCaptureFileName));
    reader.setAllocationLimit(0);
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return image;
}

QString newTag() { return QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toLower(); }

enum class Reservation { created, taken, failed };

Reservation reserve(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, privateFile)) return Reservation::created;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink() ? Reservation::taken : Reservation::failed;
}

std::optional<QByteArray> tiffData(const QImage& image, int compression) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(compression);
    if (!writer.write(image) || data.isEmpty()) return std::nullopt;
    return data;
}

// Qt's TIFF writer: compression 1 is LZW, 0 is none.
std::optional<QByteArray> tiffCopy(const QByteArray& pngData) {
    const QImage image = QImage::fromData(pngData);
    if (image.isNull()) return std::nullopt;
    if (auto lzw = tiffData(image, 1)) return lzw;
    return tiffData(image, 0);
}

} // namespace

QString folder() { return state().folder.value_or(defaultFolder()); }

void setFolder(std::optional<QString> folder) { state().folder = std::move(folder); }

Staged stageActiveCapture(const ActiveCapture& capture) {
    if (!capture.pngData()) {
        discardActiveCapture();
        return std::unexpected(StagingFailure{});
    }
    const Staging staging{folder(), *capture.pngData(), scaleText(capture.scale())};
    Staged staged = std::unexpected(StagingFailure{});
    stagingQueue().sync([&] { staged = writeStaged(staging); });
    return staged;
}

void stageActiveCapture(const ActiveCapture& capture, std::function<void(Staged)> completion) {
    ++state().pendingStages;
    auto finish = [completion = std::move(completion)](Staged staged) {
        platform::mainAsync([completion, staged = std::move(staged)] {
            --state().pendingStages;
            if (completion) completion(staged);
        });
    };
    if (!capture.pngData()) {
        discardActiveCapture();
        finish(std::unexpected(StagingFailure{}));
        return;
    }
    Staging staging{folder(), *capture.pngData(), scaleText(capture.scale())};
    stagingQueue().async([staging = std::move(staging), finish = std::move(finish)] { finish(writeStaged(staging)); });
}

bool hasPendingStages() { return state().pendingStages > 0; }

std::optional<ActiveCapture> restoreActiveCapture(const QDateTime& now) {
    std::optional<QImage> image;
    if (isFresh(QFileInfo(pathOf(activeCaptureFileName)), now)) image = readStagedImage();
    if (!image) {
        discardActiveCapture();
        return std::nullopt;
    }
    return ActiveCapture(makeImageRef(std::move(*image)), readScale());
}

void discardActiveCapture() {
    const QString current = folder();
    stagingQueue().sync([&] { removeStaged(current); });
}

void purgeExpired(const QDateTime& now) {
    const QDir dir(folder());
    if (!dir.exists()) return;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (!isStoreFile(entry) || isFresh(entry, now)) continue;
        if (entry.fileName() == activeCaptureFileName)
            discardActiveCapture();
        else
            QFile::remove(entry.filePath());
    }
}

void startExpiryTimer(double interval) {
    auto& timer = state().expiryTimer;
    if (timer || !(interval > 0)) return;
    const double milliseconds = std::clamp(interval * 1000, 1.0, double(INT_MAX));
    timer = std::make_unique<platform::RepeatingTimer>(std::chrono::milliseconds(qint64(milliseconds)),
                                                        [] { purgeExpired(QDateTime::currentDateTime()); });
}

void stopExpiryTimer() { state().expiryTimer.reset(); }

bool expiryTimerIsRunning() { return state().expiryTimer != nullptr; }

void cleanupOnQuit(const QDateTime& now) {
    stopExpiryTimer();
    purgeExpired(now);
    discardActiveCapture();
}

std::optional<QString> stagedFileURL(const QString& extension, const QDateTime& now) {
    return stagedFileURL(extension, now, newTag);
}

std::optional<QString> stagedFileURL(const QString& extension, const QDateTime& now,
                                     const std::function<QString()>& makeTag) {
    if (!createFolder(folder())) return std::nullopt;
    const QString stem = QStringLiteral("Zentrope-") + now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + u'-';
    for (int attempt = 0; attempt < reservationAttempts; ++attempt) {
        const QString path = pathOf(stem + makeTag() + u'.' + extension);
        switch (reserve(path)) {
        case Reservation::created: return path;
        case Reservation::taken: continue;
        case Reservation::failed: return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> writePNG(const QByteArray& data) {
    if (!createFolder(folder())) return std::nullopt;
    const QString path =
        pathOf(QStringLiteral("drag-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
    if (!writeAtomically(path, data)) return std::nullopt;
    return path;
}

std::optional<QString> writePDF(const QByteArray& data, const QDateTime& now) {
    const std::optional<QString> path = stagedFileURL(QStringLiteral("pdf"), now);
    if (!path) return std::nullopt;
    if (writeAtomically(*path, data)) return path;
    QFile::remove(*path);
    return std::nullopt;
}

platform::ClipboardItem pasteboardItem(const QString& filePath, const QByteArray& pngData) {
    platform::ClipboardItem item;
    item.set(platform::ClipboardType::uriList, QUrl::fromLocalFile(filePath).toEncoded() + "\r\n");
    item.set(platform::ClipboardType::png, pngData);
    if (auto tiff = tiffCopy(pngData)) item.set(platform::ClipboardType::tiff, std::move(*tiff));
    return item;
}

} // namespace zentrope::TemporaryCaptureStore
