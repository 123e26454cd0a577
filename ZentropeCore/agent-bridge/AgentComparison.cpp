/*
 * Turns the changed regions into an agent's reply: it outlines them on the later image, encodes
 * that at the sent size and lists the same regions as text. Either a failed rendering or a failed
 * encoding ends in an error reply without boxes.
 */
#include "AgentComparison.h"

#include "AgentImageWork.h"
#include "EditorImageRenderer.h"

namespace zentrope::AgentComparison {

AgentBridgeResponse response(const ImageRef& after, const std::vector<Rect>& regions) {
    const double width = after->width();
    const double height = after->height();
    std::vector<EditorAnnotation> outlines;
    for (const Rect& region : regions)
        outlines.emplace_back(EditorAnnotation::Rectangle{region, EditorColor{0.95, 0.24, 0.24, 1}, 5});
    // The renderer takes the regions as they are, measured from the bottom left; only the text
    // list is flipped to the top left.
    const EditorImageRenderer renderer{after, EditorColor::black(), RedactionStyle::opaque};
    const ImageRef rendered = renderer.renderedImage(outlines, Rect(0, 0, width, height));
    if (!rendered) return AgentBridgeResponse::failure("Zentrope could not render the comparison outlines.");
    const std::optional<QString> png = AgentImageWork::pngBase64(*rendered, AgentImageWork::maximumLongSide);
    if (!png) return AgentBridgeResponse::failure("Zentrope could not encode the annotated comparison image.");

    // Repeats the size calculation of pngBase64() so that the note matches the picture: a
    // 3136×2000 image is reported as scaled down to 1568×1000 px.
    const auto sent = AgentImageWork::sentSize(after->width(), after->height(), AgentImageWork::maximumLongSide);
    const QString scaleNote = sent == AgentImageWork::SentSize{after->width(), after->height()}
                                  ? QStringLiteral("sent at full resolution (no scaling)")
                                  : QStringLiteral("scaled down to %1×%2 px").arg(sent.width).arg(sent.height);
    // Each arg() fills the lowest marker left, so the calls must keep the order of the numbers.
    const QString text =
        QStringLiteral("%1 changed %2, as boxes from the top-left corner:\n%3\nBoxes use full-resolution pixels in the "
                       "%4×%5 px latest image. The attached latest image has change outlines and is %6.")
            .arg(regions.size())
            .arg(regions.size() == 1 ? "area" : "areas")
            .arg(AgentImageWork::boxList(regions, height))
            .arg(after->width())
            .arg(after->height())
            .arg(scaleNote);
    return AgentBridgeResponse{text.toStdString(), png->toStdString(), std::nullopt};
}

} // namespace zentrope::AgentComparison
