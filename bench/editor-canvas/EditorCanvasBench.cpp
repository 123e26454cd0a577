// The canvas's repaint while a selected annotation is dragged and while a blur is drawn, on the
// 5K capture with fifty annotations of the rendering benchmark, at zoom 2 in a 1920 × 1080
// viewport, beside EditSession::renderedImage of the same document in the same run. The counter
// "ratio" is the mean repaint time over the mean full render time; a repaint must stay under a
// tenth of a full render (the first paint, which fills the kept rendering, may cost one).

#include "ActiveCapture.h"
#include "EditSession.h"
#include "EditorCanvasView.h"
#include "EditorRenderingFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace zentrope;
using Clock = std::chrono::steady_clock;

struct Document {
    EditSession session{ActiveCapture(editor_rendering_fixture::capture())};
    Document() { session.add(editor_rendering_fixture::annotations()); }
};

Document& document() {
    static Document shared;
    return shared;
}

double fullRenderSeconds(const EditSession& session) {
    const auto start = Clock::now();
    for (int i = 0; i < 2; ++i) benchmark::DoNotOptimize(session.renderedImage());
    return std::chrono::duration<double>(Clock::now() - start).count() / 2;
}

void send(EditorCanvasView& canvas, QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
    QMouseEvent event(type, position, canvas.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

// One drag step and one paint of the viewport per iteration; `press` is the image pixel where
// the gesture starts.
void repaintDuringDrag(benchmark::State& state, EditorTool tool, bool selectFirst, QPointF pressAt) {
    EditSession& session = document().session;
    EditorCanvasView canvas;
    canvas.setZoom(2);
    canvas.setSession(&session);
    canvas.resize(int(session.size().width * 2), int(session.size().height * 2));
    const auto widget = [&](QPointF image) { return QPointF(image.x() * 2, canvas.height() - image.y() * 2); };
    const QRect viewport(0, int(widget(pressAt).y()) - 540, 1920, 1080);
    QImage target(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&] {
        QPainter painter(&target);
        canvas.render(&painter, QPoint(), QRegion(viewport));
    };
    if (selectFirst) {
        send(canvas, QEvent::MouseButtonPress, widget(pressAt), Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, widget(pressAt), Qt::NoButton);
    }
    canvas.setTool(tool);
    paint(); // the first paint fills the kept rendering
    const double full = fullRenderSeconds(session);
    send(canvas, QEvent::MouseButtonPress, widget(pressAt), Qt::LeftButton);
    // The gesture's first paint renders the document without the dragged mark once.
    send(canvas, QEvent::MouseMove, widget(pressAt) + QPointF(30, 30), Qt::LeftButton);
    paint();
    double spent = 0;
    int step = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        ++step;
        send(canvas, QEvent::MouseMove, widget(pressAt) + QPointF(40 + 10 * (step % 20), 20 + 6 * (step % 20)),
             Qt::LeftButton);
        paint();
        spent += std::chrono::duration<double>(Clock::now() - start).count();
    }
    canvas.cancelInteraction();
    state.counters["full_render_ms"] = full * 1000;
    state.counters["ratio"] = spent / std::max<double>(1, double(state.iterations())) / full;
}

void dragSelectedAnnotation(benchmark::State& state) {
    // The edge of the first rectangle of the fixture (200, 300, 600 × 300).
    repaintDuringDrag(state, EditorTool::select, true, QPointF(200, 450));
}

void drawBlur(benchmark::State& state) { repaintDuringDrag(state, EditorTool::blur, false, QPointF(2600, 2000)); }

void fullRender(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(document().session.renderedImage());
}

BENCHMARK(dragSelectedAnnotation)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(drawBlur)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(fullRender)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
