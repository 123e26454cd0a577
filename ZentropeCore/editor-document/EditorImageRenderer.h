#pragma once

// The one place where annotations become pixels. Composites an ordered list of annotations onto
// a base image: Gaussian blur, the smart erase under translations, redaction, smart erase, the
// fill of output area outside the image, the spotlight dimming, then every visible mark in list
// order. The edit session's final and preview images, the canvas's live drawing of a single mark
// and the agent compare tool all draw through it.
//
// A small value: no caches, no threads, everything re-rendered on each call on the caller's
// thread. All geometry, output rectangles included, is in image space: pixels of `image` with the
// origin at the bottom left. Painters handed to it must have image space as their user space
// (RasterEffects::useImageSpace); text is drawn upright regardless.

#include "EditorAnnotation.h"
#include "EditorColor.h"
#include "Geometry.h"
#include "ImageRef.h"
#include "RedactionStyle.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace zentrope {

struct EditorImageRenderer {
    ImageRef image;
    // Fills every part of an output outside the image; also shows behind redactions that reach
    // past the image and inside a magnifier lens wherever its source leaves the image.
    EditorColor extensionBackgroundColor;
    RedactionStyle redactionStyle = RedactionStyle::opaque;

    // The annotations rendered over `outputBounds` (which may reach past the image or cover part
    // of it); the bitmap is the bounds' size rounded up, premultiplied RGBA, its bottom-left
    // pixel at the bounds' origin. The annotation at `excluding` (when inside the list) takes no
    // part in any pass. Null when the image or the output is beyond the size limits, a blur,
    // erase or redaction cannot be made (a rectangle that is not finite, for one), or the bitmap
    // cannot be allocated; never an image with a mark silently left out.
    ImageRef renderedImage(const std::vector<EditorAnnotation>& annotations, const Rect& outputBounds,
                           std::optional<std::int64_t> excluding = std::nullopt) const;

    // One annotation, for the canvas's live drawing. Spotlight and blur draw nothing here. Never
    // fails: a failed erase shows the unerased image, a failed redaction an opaque black block.
    void draw(const EditorAnnotation& annotation, QPainter& painter) const;

    // A text bubble: white with a shadow, outlined in the colour, the value drawn in it unless
    // `includesText` is false (while the canvas edits the text in place).
    void drawTextBubble(const QString& value, Point anchor, Point origin, const EditorColor& color, double fontSize,
                        QPainter& painter, bool includesText = true) const;

    // The canvas's leader arrow: a line with a filled head at `from`.
    void drawTextLeader(Point from, Point to, const EditorColor& color, QPainter& painter) const;

    // Clears a width × height output and fills what lies outside `sourceRect` (image space) with
    // the extension colour; `outputBounds` gives the output's place in image space.
    void fillExtension(QPainter& painter, const Rect& outputBounds, const Rect& sourceRect, int width,
                       int height) const;

    // Smart-erases one rectangle of `image` and copies only that rectangle into the painter;
    // draws nothing when the erase fails.
    void drawErasedPatch(const Rect& rect, QPainter& painter) const;

    // `base` with the rectangles of every translation annotation smart-erased; `base` itself when
    // there are none; null when the erase fails.
    ImageRef erasingTranslations(const ImageRef& base, const std::vector<EditorAnnotation>& annotations,
                                 std::optional<std::int64_t> excluding = std::nullopt) const;

    // The colour an edit session extends its canvas with: the mean of the most common of 4,096
    // colour bins (4 bits per channel), opaque; white for a transparent, missing or oversized
    // image. A large image is read on a regular grid of about a million pixels.
    static EditorColor dominantColor(const ImageRef& image);
};

} // namespace zentrope
