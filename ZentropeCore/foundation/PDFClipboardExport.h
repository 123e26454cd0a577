#pragma once

#include "Clipboard.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace zentrope {

// Copies an image as a PDF file for chat applications, which take a tall image better as a
// document, and owns the toasts every image copy shows.
namespace PDFClipboardExport {

// An image taller than this many widths counts as tall.
inline constexpr double tallAspect = 2;

// True when both sides are above 0 and the height is more than twice the width.
bool isTall(int width, int height);

// One item with the file's URL (text/uri-list) and its path as text.
platform::ClipboardItem pasteboardItem(const QString& filePath);

// Writes the image's PDF as a staged export of the captures folder and puts the file on the
// clipboard. Returns the file's path only when the clipboard took the item; when the PDF or the
// file cannot be made the clipboard is left untouched.
std::optional<QString> copy(const QImage& image, double scale,
                            platform::Clipboard& clipboard = platform::Clipboard::general(),
                            const QDateTime& now = QDateTime::currentDateTime());

// copy() to the general clipboard, then a toast of its outcome. Main thread only.
bool copyAndNotify(const QImage& image, double scale);

// The toast after an ordinary image copy; a tall image's toast suggests the PDF copy instead.
// Main thread only.
void showImageCopied(int width, int height);

} // namespace PDFClipboardExport

} // namespace zentrope
