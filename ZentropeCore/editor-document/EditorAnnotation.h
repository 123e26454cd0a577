#pragma once

// One mark laid over the captured image. The fifteen cases are per-kind structs in a
// std::variant whose alternative order is the case order 0…14 (rectangle … translation): the
// compositor, the hit test and equality rely on that order, and kind() is the variant index.
// A variant keeps every operation a single std::visit over plain structs, and the defaulted
// equality compares the case first and then every member exactly.
//
// Geometry is in pixels of the edit canvas, origin at the bottom left, y growing upwards ("top"
// is the larger y). A stored rectangle may have a negative width or height; every operation
// that needs edges standardises it first. Annotations live in memory only: no file or clipboard
// form exists.

#include "EditorColor.h"
#include "EditorMagnifyConfiguration.h"
#include "EditorResizeHandle.h"
#include "EditorRulerOrientation.h"
#include "Geometry.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace zentrope {

// The standardised rectangle spanned by two points.
Rect rectSpanning(Point start, Point end);

class EditorAnnotation {
public:
    struct Rectangle {
        Rect rect;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Rectangle&, const Rectangle&) = default;
    };
    // Outlined ellipse inscribed in rect.
    struct Ellipse {
        Rect rect;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Ellipse&, const Ellipse&) = default;
    };
    struct Arrow {
        Point start;
        Point end;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Arrow&, const Arrow&) = default;
    };
    struct Line {
        Point start;
        Point end;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Line&, const Line&) = default;
    };
    // A stroke through the points in order; the list may be empty.
    struct Freehand {
        std::vector<Point> points;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Freehand&, const Freehand&) = default;
    };
    // Text in a speech bubble: origin is where the text starts, the bubble surrounds it with
    // padding and its pointer aims at anchor (see EditorTextBubble).
    struct Text {
        QString value;
        Point anchor;
        Point origin;
        EditorColor color;
        double fontSize = 0;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // A numbered disc.
    struct Step {
        std::int64_t number = 0;
        Point center;
        double diameter = 0;
        EditorColor color;
        friend bool operator==(const Step&, const Step&) = default;
    };
    // The area kept bright while the rest of the image is dimmed.
    struct Spotlight {
        Rect rect;
        friend bool operator==(const Spotlight&, const Spotlight&) = default;
    };
    // The circle of sourceDiameter around anchor, shown zoom times larger around center.
    struct Magnify {
        Point anchor;
        Point center;
        double sourceDiameter = 0;
        double zoom = 0;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Magnify&, const Magnify&) = default;
    };
    // A measuring line with end ticks and a pixel-count label whose box starts at labelOrigin.
    struct Ruler {
        EditorRulerOrientation orientation = EditorRulerOrientation::horizontal;
        Point start;
        Point end;
        Point labelOrigin;
        EditorColor color;
        double lineWidth = 0;
        friend bool operator==(const Ruler&, const Ruler&) = default;
    };
    // Covered in the session's redaction style.
    struct Redact {
        Rect rect;
        friend bool operator==(const Redact&, const Redact&) = default;
    };
    struct Blur {
        Rect rect;
        double radius = 0;
        friend bool operator==(const Blur&, const Blur&) = default;
    };
    // Filled by smart erase.
    struct Erase {
        Rect rect;
        friend bool operator==(const Erase&, const Erase&) = default;
    };
    // A translucent marker over the area.
    struct Highlight {
        Rect rect;
        EditorColor color;
        friend bool operator==(const Highlight&, const Highlight&) = default;
    };
    // Translated text laid over the area of the text it translates.
    struct Translation {
        Rect rect;
        QString text;
        EditorColor textColor;
        double fontSize = 0;
        friend bool operator==(const Translation&, const Translation&) = default;
    };

    using Value = std::variant<Rectangle, Ellipse, Arrow, Line, Freehand, Text, Step, Spotlight, Magnify, Ruler,
                               Redact, Blur, Erase, Highlight, Translation>;

    enum class Kind {
        rectangle,
        ellipse,
        arrow,
        line,
        freehand,
        text,
        step,
        spotlight,
        magnify,
        ruler,
        redact,
        blur,
        erase,
        highlight,
        translation
    };

    // Geometry of a magnifier: the squares around the source and the enlarged circle, and the
    // connecting line (both ends at the anchor when the circles touch).
    struct MagnifyGeometry {
        Rect sourceRect;
        Rect destinationRect;
        Point lineStart;
        Point lineEnd;
        friend bool operator==(const MagnifyGeometry&, const MagnifyGeometry&) = default;
    };

    // Geometry of a ruler: the axis-locked line, the two end ticks and the label box.
    struct RulerGeometry {
        EditorRulerOrientation orientation = EditorRulerOrientation::horizontal;
        Point start;
        Point end;
        Point firstTickStart;
        Point firstTickEnd;
        Point secondTickStart;
        Point secondTickEnd;
        Rect labelRect;
        double lineWidth = 0;
        friend bool operator==(const RulerGeometry&, const RulerGeometry&) = default;
    };

    struct HandlePoint {
        EditorResizeHandle handle;
        Point point;
        friend bool operator==(const HandlePoint&, const HandlePoint&) = default;
    };

    template <typename T>
        requires std::is_constructible_v<Value, T&&>
    EditorAnnotation(T&& value) : value_(std::forward<T>(value)) {}

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    const Value& value() const { return value_; }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&value_);
    }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(value_);
    }

    // The mark's colour (textColor for a translation); none for spotlight, redact, blur, erase.
    std::optional<EditorColor> color() const;
    bool isSpotlight() const { return is<Spotlight>(); }
    // A magnifier's diameter and zoom as the clamping initialiser reports them.
    std::optional<EditorMagnifyConfiguration> magnifyConfiguration() const;

    // Everything the annotation paints.
    Rect bounds() const;
    // The annotation's own geometry without stroke widths: what sizes the canvas.
    Rect contentBounds() const;
    // The handles shown for a selected annotation, in order.
    std::vector<HandlePoint> resizeHandlePoints() const;
    // One handle dragged to a point; none when the handle does not apply to the case.
    std::optional<EditorAnnotation> resized(EditorResizeHandle handle, Point point) const;
    EditorAnnotation translated(Size offset) const;
    std::optional<EditorAnnotation> movedMagnifySource(Size offset) const;
    std::optional<EditorAnnotation> movedMagnifyCenter(Size offset) const;
    // The same mark in another colour; none for spotlight, redact, blur and erase.
    std::optional<EditorAnnotation> recoloured(const EditorColor& color) const;
    // Hit test with tolerances in canvas pixels.
    bool contains(Point point) const;
    std::optional<RulerGeometry> rulerGeometry() const;
    std::optional<std::int64_t> rulerPixels() const;

    static MagnifyGeometry magnifyGeometry(Point anchor, Point center, double sourceDiameter, double zoom);
    // A ruler whose end is locked to the axis; the label is centred beside the line unless given.
    static EditorAnnotation makeRuler(EditorRulerOrientation orientation, Point start, Point end,
                                      std::optional<Point> labelOrigin, const EditorColor& color,
                                      double lineWidth = 3);
    // The whole-pixel length along the axis, halves rounded up, at least 1.
    static std::int64_t pixelDistance(EditorRulerOrientation orientation, Point start, Point end);

    friend bool operator==(const EditorAnnotation&, const EditorAnnotation&) = default;

private:
    Value value_;
};

} // namespace zentrope
