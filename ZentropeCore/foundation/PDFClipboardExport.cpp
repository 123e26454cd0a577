/*
 * Carries an image through three steps that each need the result of the one before: render the
 * PDF, write it to a file, offer that file on the clipboard. The clipboard comes last, when
 * nothing else can fail any more. The remaining functions report outcomes in toasts and, for a
 * tall image, point the user to the PDF copy.
 */
#include "PDFClipboardExport.h"

#include "PDFPageExporter.h"
#include "PreviewToast.h"
#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"

#include <QUrl>

namespace zentrope::PDFClipboardExport {
namespace {

QByteArray uriListData(const QString& filePath) {
    // text/uri-list lines end in CRLF.
    return QUrl::fromLocalFile(filePath).toEncoded() + "\r\n";
}

} // namespace

bool isTall(int width, int height) {
    return width > 0 && height > 0 && static_cast<double>(height) > tallAspect * static_cast<double>(width);
}

platform::ClipboardItem pasteboardItem(const QString& filePath) {
    platform::ClipboardItem item(platform::ClipboardType::uriList, uriListData(filePath));
    // Added second, so types() lists the URI list ahead of the plain path.
    item.set(platform::ClipboardType::plainText, filePath.toUtf8());
    return item;
}

std::optional<QString> copy(const QImage& image, double scale, platform::Clipboard& clipboard, const QDateTime& now) {
    const std::optional<QByteArray> pdf = PDFPageExporter::data(image, scale);
    if (!pdf) return std::nullopt;
    const std::optional<QString> path = TemporaryCaptureStore::writePDF(*pdf, now);
    if (!path) return std::nullopt;
    // On a refusal the file written above stays in the folder; it is not removed here.
    if (!clipboard.replaceContents({pasteboardItem(*path)})) return std::nullopt;
    return path;
}

bool copyAndNotify(const QImage& image, double scale) {
    if (copy(image, scale)) {
        PreviewToast::show(L("PDF copied. Paste the file or its path."), 2.2);
        return true;
    }
    PreviewToast::show(L("Could not copy PDF"), 1.6);
    return false;
}

void showImageCopied(int width, int height) {
    if (isTall(width, height)) {
        PreviewToast::show(L("Copied. For chat apps, ⇧⌘C copies a PDF instead."), 2.8);
    } else {
        PreviewToast::show(L("Copied to clipboard"), 1.1);
    }
}

} // namespace zentrope::PDFClipboardExport
