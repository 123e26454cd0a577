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

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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
    // The first reading loads the recogniser's model.
    (void)RecognitionService::recogniseSynchronously(image, QStringLiteral("en-US"));
    for (auto _ : state) {
        auto result = RecognitionService::recogniseSynchronously(image, QStringLiteral("en-US"));
        if (!result || result->isEmpty()) state.SkipWithError("nothing recognised");
        benchmark::DoNotOptimize(result);
    }
}

// zentrope-mcp on two pipes, driven line by line with blocking reads and writes.
class Helper {
public:
    Helper() {
        int input[2], output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], STDIN_FILENO);
            dup2(output[1], STDOUT_FILENO);
            for (int descriptor : {input[0], input[1], output[0], output[1]}) close(descriptor);
            execl(ZENTROPE_MCP_PROGRAM, ZENTROPE_MCP_PROGRAM, nullptr);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        toHelper_ = input[1];
        fromHelper_ = fdopen(output[0], "r");
    }
    ~Helper() {
        if (toHelper_ >= 0) close(toHelper_);
        if (fromHelper_) fclose(fromHelper_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    // One request line out, one reply line back; empty when the helper ended.
    std::string roundTrip(const std::string& line) {
        if (!fromHelper_ || write(toHelper_, line.data(), line.size()) != ssize_t(line.size())) return {};
        char* reply = nullptr;
        std::size_t capacity = 0;
        const ssize_t length = getline(&reply, &capacity, fromHelper_);
        std::string result = length > 0 ? std::string(reply, std::size_t(length)) : std::string();
        free(reply);
        return result;
    }

private:
    pid_t pid_ = -1;
    int toHelper_ = -1;
    FILE* fromHelper_ = nullptr;
};

void readTextThroughMcp(benchmark::State& state) {
    Helper helper;
    const std::string call =
        QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"read_text","arguments":{"path":"%1"}}})"
                       "\n")
            .arg(imagePath())
            .toStdString();
    // The application's first reading loads its recogniser's model; both sides are timed warm.
    (void)helper.roundTrip(call);
    for (auto _ : state) {
        const std::string reply = helper.roundTrip(call);
        if (reply.find("\"isError\":false") == std::string::npos) {
            state.SkipWithError(reply.empty() ? "no answer" : reply.substr(0, 300).c_str());
            break;
        }
    }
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
