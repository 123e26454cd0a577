#pragma once

// The 5K capture (5120 × 2880) with fifty mixed annotations that the rendering benchmarks share:
// shapes, arrows, freehand strokes, bubbles, steps, rulers, magnifiers, highlights, translations,
// blurs, erasures and pixelated redactions, as a busy edit would have them.

#include "EditorAnnotation.h"
#include "ImageRef.h"
#include "RasterEffects.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <vector>

namespace editor_rendering_fixture {

using namespace zentrope;
using A = EditorAnnotation;

inline constexpr int kWidth = 5120, kHeight = 2880;

// A screenshot-like picture: bands of colour with rows of dark "text" bars.
inline ImageRef capture() {
    QImage image(kWidth, kHeight, RasterEffects::bitmapFormat);
    QPainter painter(&image);
    for (int band = 0; band < 8; ++band)
        painter.fillRect(0, band * kHeight / 8, kWidth, kHeight / 8, QColor::fromHsv(band * 40, 40, 235));
    for (int y = 40; y < kHeight; y += 36)
        for (int x = 60 + (y % 7) * 10; x + 400 < kWidth; x += 520) painter.fillRect(x, y, 300 + (y % 90), 14, QColor(30, 30, 40));
    painter.end();
    return makeImageRef(std::move(image));
}

inline std::vector<EditorAnnotation> annotations() {
    const EditorColor accent = EditorColor::accent();
    std::vector<EditorAnnotation> list;
    for (int i = 0; i < 4; ++i) { // ten marks each, then ten more: fifty
        const double x = 200 + i * 1200, y = 300 + i * 500;
        list.push_back(A::Rectangle{Rect(x, y, 600, 300), accent, 5});
        list.push_back(A::Ellipse{Rect(x + 50, y + 400, 400, 200), accent, 5});
        list.push_back(A::Arrow{{x, y - 100}, {x + 500, y + 150}, accent, 5});
        list.push_back(A::Line{{x, y + 700}, {x + 700, y + 750}, accent, 4});
        list.push_back(A::Freehand{{{x, y}, {x + 80, y + 120}, {x + 200, y + 60}, {x + 320, y + 200}, {x + 400, y + 90}},
                                   accent, 6});
        list.push_back(A::Text{QStringLiteral("Look at this value"), {x + 100, y + 50}, {x + 150, y + 400}, accent, 28});
        list.push_back(A::Step{i + 1, {x + 650, y + 20}, 44, accent});
        list.push_back(A::Blur{Rect(x + 300, y + 100, 500, 240), 12});
        list.push_back(A::Redact{Rect(x + 100, y + 900, 420, 120)});
        list.push_back(A::Highlight{Rect(x, y + 1000, 600, 40), EditorColor{1, 0.9, 0, 1}});
    }
    list.push_back(A::Erase{Rect(2400, 1200, 600, 80)});
    list.push_back(A::Erase{Rect(400, 2500, 900, 120)});
    list.push_back(A::Translation{Rect(3000, 600, 900, 80), QStringLiteral("Texto traducido sobre la línea"),
                                  EditorColor::black(), 28});
    list.push_back(A::Translation{Rect(1000, 2000, 1200, 120), QStringLiteral("Übersetzter Text in zwei Zeilen, lang genug"),
                                  EditorColor::black(), 32});
    list.push_back(A::Magnify{{1000, 1000}, {1500, 1300}, 120, 3, accent, 4});
    list.push_back(A::Magnify{{4000, 2000}, {4400, 2400}, 80, 2, accent, 4});
    list.push_back(A::makeRuler(EditorRulerOrientation::horizontal, {300, 2700}, {1500, 2700}, std::nullopt, accent));
    list.push_back(A::makeRuler(EditorRulerOrientation::vertical, {4900, 200}, {4900, 1400}, std::nullopt, accent));
    list.push_back(A::Spotlight{Rect(100, 100, 4000, 2400)});
    list.push_back(A::Redact{Rect(3000, 2600, 800, 160)});
    return list;
}

} // namespace editor_rendering_fixture
