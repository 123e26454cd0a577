// One read_text tool call through zentrope-mcp to the running application, against the
// recognition alone, on the same rendered text image (1200 x 420 pixels, eight lines of 22
// pixel DejaVu Sans). The application must be running with agent access on for the HOME of
// this process; compare.sh arranges that.
//
//   agent_bridge_bench [--fixture=DIR] [benchmark flags]

#include "RecognitionService.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

using namespace zentrope;

namespace {

QString fixtureFolder = QDir::tempPath();

const QString& imagePath() {
    static const QString path = [] {
        QImage image(1200, 420, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(QColor(20, 20, 20));
        for (int line = 0; line < 8; ++line)
            painter.drawText(30, 45 + line * 48,
                             QStringLiteral("Line %1: the quarterly report lists every pending invoice and payment.").arg(line + 1));
        painter.end();
        const QString file = fixtureFolder + QStringLiteral("/agent-bridge-bench.png");
        image.save(file);
        return file;
    }();
    return path;
}

void recognitionAlone(benchmark::State& state) {
    const QImage image(imagePath());
    for (auto _ : state) {
        auto result = RecognitionService::recogniseSynchronously(image, QStringLiteral("en-US"));
        if (!result || result->isEmpty()) state.SkipWithError("nothing recognised");
        benchmark::DoNotOptimize(result);
    }
}

void readTextThroughMcp(benchmark::State& state) {
    QProcess helper;
    helper.start(QStringLiteral(ZENTROPE_MCP_PROGRAM), {});
    if (!helper.waitForStarted()) return state.SkipWithError("zentrope-mcp did not start");
    const QByteArray call =
        QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_text","arguments":{"path":"%1"}}})"
                       "\n")
            .arg(imagePath())
            .toUtf8();
    for (auto _ : state) {
        helper.write(call);
        while (!helper.canReadLine())
            if (!helper.waitForReadyRead(120000)) return state.SkipWithError("no answer");
        const QByteArray reply = helper.readLine();
        if (!reply.contains("\"isError\":false")) return state.SkipWithError(reply.left(300).constData());
    }
    helper.closeWriteChannel();
    helper.waitForFinished();
}

} // namespace

BENCHMARK(recognitionAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readTextThroughMcp)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).startsWith(QStringLiteral("--fixture="))) fixtureFolder = QString::fromLocal8Bit(argv[i]).mid(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
