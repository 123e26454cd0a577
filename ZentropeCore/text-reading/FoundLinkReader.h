#pragma once

#include "CancellationFlag.h"
#include "FoundLink.h"
#include "ImageRef.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

namespace zentrope {
namespace platform {
class SerialQueue;
}

// Finds the links of an image in the background: text with word boxes and QR codes, read on a
// serial queue of its own at background weight, on that queue's thread alone (no thread of the
// pool, which captures need), and only the words with a dot inside them, as every address has.
// Every capture the editor shows starts one, so it must give way to the next capture's encoding
// and to the text reads a person waits for (Find, Extract Text). A surface
// keeps one read at a time, for the image it shows, and cancels it when the image goes: a
// cancelled read that has not started is skipped, a running one stops between tiles, and a
// queued read holds its image only weakly, so a superseded capture is freed at once.
namespace FoundLinkReader {

using Completion = std::function<void(std::vector<FoundLink>)>;
using Read = std::function<void(ImageRef image, const QString& language, const platform::CancellationFlag& cancellation,
                                Completion completion)>;

// Calls the completion once, on the main queue, unless the read was cancelled or its image was
// released before it started; a failed reading gives no links. The caller keeps the image
// alive for as long as it wants the links.
void read(ImageRef image, const QString& language, const platform::CancellationFlag& cancellation,
          Completion completion);

// The reading itself, on the calling thread alone; no links when it failed or was cancelled.
std::vector<FoundLink> readSynchronously(const QImage& image, const QString& language,
                                         const platform::CancellationFlag& cancellation = {});

// The queue the reads run on, in order.
platform::SerialQueue& queue();

// Reads queued or running and not yet finished.
int pendingReads();

} // namespace FoundLinkReader

} // namespace zentrope
