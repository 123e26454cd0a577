// A whole Translate Capture run (tiled recognition, blocks, language, one Apertium batch,
// placement in one undo step) on a rendered 1280 x 800 Spanish capture, against the command
// lines a person would chain on the same image: `tesseract capture.png - -l spa` and
// `apertium -u -f txt spa-eng` on its text. Both run five times in the same process; the
// medians and their ratio are printed at the end.
//
//   translation_bench [benchmark flags]

#include "ActiveCapture.h"
#include "ApertiumTranslator.h"
#include "EditSession.h"
#include "EditorTranslateController.h"
#include "TranslationSessionHost.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zentrope;

namespace {

// The text drawn by spanishCapture, which feeds both benchmarks the same picture: translateCapture
// holds it in memory, commandLines reads it back from a PNG. Each benchmark times itself and
// appends its seconds to a vector at file scope, since a benchmark function is entered afresh for
// each repetition and its locals are lost. Once the library has run them, main reduces the two
// vectors to medians and prints the comparison.
const QStringList paragraphs{
    QStringLiteral("El informe trimestral muestra un aumento de las ventas en todas las regiones."),
    QStringLiteral("Los clientes pueden descargar sus facturas desde la p\u00E1gina de su cuenta."),
    QStringLiteral("Si el pago falla, el sistema vuelve a intentarlo durante tres d\u00EDas."),
    QStringLiteral("La nueva versi\u00F3n mejora la b\u00FAsqueda y corrige varios errores conocidos."),
    QStringLiteral("Guarde los cambios antes de cerrar la ventana de configuraci\u00F3n."),
    QStringLiteral("El equipo de soporte responde a las consultas en menos de un d\u00EDa h\u00E1bil."),
};

// Six paragraphs of two lines each under a title, in the pinned test font.
QImage spanishCapture()
{
    // The size bounds the layout below: the last paragraph starts at baseline 150 + 5 * 105 = 675
    // and its second line sits at 703, inside the 800 rows.
    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(60, 70, QStringLiteral("Resumen de la cuenta"));
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(20);
    painter.setFont(body);
    int y = 150;
    for (const QString& paragraph : paragraphs) {
        // Breaks at the first space at or after the middle and drops that space. The second
        // paragraph has 72 characters, so the search starts at 36, finds the space at 42 and
        // leaves "desde la página de su cuenta." for the second line. A new paragraph needs a
        // space in its second half: without one indexOf gives -1, and both calls return the whole
        // text.
        const qsizetype middle = paragraph.indexOf(QLatin1Char(' '), paragraph.size() / 2);
        painter.drawText(60, y, paragraph.left(middle));
        painter.drawText(60, y + 28, paragraph.mid(middle + 1));
        y += 105;
    }
    return image;
}

std::vector<double> oursSeconds;
std::vector<double> theirsSeconds;

// Takes its own copy, so sorting leaves the caller's order alone. Five values give index 2, the
// true middle; an even count gives the upper of the two middle values.
double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void translateCapture(benchmark::State& state)
{
    EditSession session{ActiveCapture(makeImageRef(spanishCapture()))};
    auto apertium = std::make_shared<platform::ApertiumTranslator>();
    EditorTranslateController controller(std::make_shared<TranslationSessionHost>(nullptr, apertium));
    QString notice;
    controller.language = [] { return QStringLiteral("es-ES"); };
    controller.showNotice = [&notice](const QString& text) { notice = text; };
    // The returned function does nothing but can be called, whereas calling an empty std::function
    // would throw.
    controller.showProgress = [](const QString&) -> std::function<void()> { return [] {}; };
    controller.countUsage = [](const QString&) {};
    controller.setSession(&session);
    for (auto _ : state) {
        // The notice doubles as the end signal, so one left from an earlier pass would end the
        // wait at the first tick.
        notice.clear();
        QElapsedTimer timer;
        timer.start();
        controller.translate(QStringLiteral("en"));
        QEventLoop loop;
        QTimer poll;
        // Polling also catches a notice set before the loop starts, when a direct quit would be
        // lost. It can add about 5 ms to the measured time.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!notice.isEmpty()) loop.quit();
        });
        poll.start(5);
        loop.exec();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        oursSeconds.push_back(seconds);
        state.PauseTiming();
        // A notice alone doesn't prove success. With no annotation placed, its text becomes the
        // benchmark's error.
        if (session.annotations().empty()) state.SkipWithError(notice.toUtf8().constData());
        // Takes the placed annotations back, so another pass would start from the bare capture.
        session.undo();
        state.ResumeTiming();
    }
    state.SetLabel(notice.toStdString());
}

QByteArray runCommand(const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    // One OpenMP thread, as in the recognition comparison: on a busy machine tesseract's
    // spinning OpenMP threads would measure the machine's load rather than the engine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.write(input);
    // Signals end of input once the pending bytes are written; a program reading its standard
    // input to the end would otherwise keep waiting.
    process.closeWriteChannel();
    // Waits at most two minutes. A program that can't start yields an empty result.
    process.waitForFinished(120000);
    return process.readAllStandardOutput();
}

void commandLines(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString capture = folder.filePath(QStringLiteral("capture.png"));
    // Saved before the loop, so PNG encoding stays out of the measured time.
    spanishCapture().save(capture);
    QByteArray english;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray spanish = runCommand(QStringLiteral("tesseract"), {capture, QStringLiteral("-"), QStringLiteral("-l"), QStringLiteral("spa")});
        // The commands run one after the other, so the time is the sum of both, process starts
        // included.
        english = runCommand(QStringLiteral("apertium"), {QStringLiteral("-u"), QStringLiteral("-f"), QStringLiteral("txt"), QStringLiteral("spa-eng")}, spanish);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        theirsSeconds.push_back(seconds);
    }
    state.SetLabel(std::to_string(english.count('\n')) + " lines out");
}

// One iteration per repetition gives five separate entries into the function, each adding one
// sample.
BENCHMARK(translateCapture)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(commandLines)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction. A value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter on the command line can leave one vector empty, and then there is nothing
    // to compare.
    if (!oursSeconds.empty() && !theirsSeconds.empty()) {
        const double ours = median(oursSeconds);
        const double theirs = median(theirsSeconds);
        std::printf("Translate Capture run (median of %zu)        %8.0f ms\n", oursSeconds.size(), ours * 1000);
        std::printf("tesseract | apertium commands (median of %zu) %8.0f ms\n", theirsSeconds.size(), theirs * 1000);
        std::printf("ratio (Translate Capture / commands) %.2f\n", ours / theirs);
    }
    return 0;
}
