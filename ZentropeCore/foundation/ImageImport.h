#pragma once

#include "ActiveCapture.h"
#include "Clipboard.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>

namespace zentrope {

// Why an image from outside could not become a capture. The message is the user-facing text.
class ImageImportError {
public:
    enum class Kind { unreadableFile, oversized, noImage, unsupported, invalid, tooComplex, emptyFile };

    static ImageImportError unreadableFile(QUrl url) { return {Kind::unreadableFile, std::move(url), 0, 0}; }
    // Width and height after orientation, in pixels.
    static ImageImportError oversized(qint64 width, qint64 height) { return {Kind::oversized, {}, width, height}; }
    static ImageImportError noImage() { return {Kind::noImage, {}, 0, 0}; }
    static ImageImportError unsupported() { return {Kind::unsupported, {}, 0, 0}; }
    static ImageImportError invalid() { return {Kind::invalid, {}, 0, 0}; }
    // A drawing (SVG) beyond the bounds of its bytes, elements or drawing time.
    static ImageImportError tooComplex() { return {Kind::tooComplex, {}, 0, 0}; }
    // A file of no bytes: nothing in it to be of any format.
    static ImageImportError emptyFile() { return {Kind::emptyFile, {}, 0, 0}; }

    Kind kind() const { return kind_; }
    const QUrl& url() const { return url_; }
    qint64 width() const { return width_; }
    qint64 height() const { return height_; }

    QString message() const;

    // Same case with equal payloads (the payload of other cases is always empty).
    friend bool operator==(const ImageImportError&, const ImageImportError&) = default;

private:
    ImageImportError(Kind kind, QUrl url, qint64 width, qint64 height)
        : kind_(kind), url_(std::move(url)), width_(width), height_(height) {}

    Kind kind_;
    QUrl url_;
    qint64 width_;
    qint64 height_;
};

// Turns an image from outside (a file, the clipboard, bytes from Shortcuts or an agent) into a
// capture of scale 1. The stored orientation is applied, and the size limits are checked on
// the header, oriented, before any pixel memory is taken: on the canvas the decoder will
// allocate (a GIF's logical screen, not only its first frame). Decoding may take long: callers
// handling data from other programs run it off the main thread.
class ImageImport {
public:
    using Result = std::expected<ActiveCapture, ImageImportError>;
    // Vector images (SVG) cost time by their drawing instructions, not their size: data from
    // other programs refuses them as unsupported, and files are drawn within bounds
    // (SvgRasterisation).
    enum class VectorImages { accepted, refused };

    // An image file; a missing or unreadable one is unreadableFile, one of no bytes emptyFile.
    static Result load(const QString& filePath);
    // The name patterns ("*.png", …) of the image files that the readers of this machine
    // decode, for choosing a file: a format without its reader (HEIC) is not offered.
    static QStringList filePatterns();
    // A file URL; any other URL is unreadableFile.
    static Result loadURL(const QUrl& url);
    // The first image on the clipboard that decodes: image data of every item first (vector
    // images refused, as the data comes from other programs), then the files named by its file
    // URLs. Otherwise the first failure met, or noImage.
    static Result load(const platform::Clipboard& clipboard);
    // The same for items read from the clipboard earlier (on the main thread), so that the
    // decoding can run elsewhere.
    static Result load(const std::vector<platform::ClipboardItem>& items);
    // Image bytes in any format Qt's image readers know.
    static Result load(const QByteArray& data, VectorImages vectors = VectorImages::accepted);
};

} // namespace zentrope
