#include "ApertiumTranslator.h"

#include "Dispatch.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace zentrope::platform {

struct ApertiumTranslator::Run {
    QString source;
    QString target;
    std::vector<TranslationRequest> requests;
    std::function<void()> onStarted;
    std::function<void(Result)> completion;
    std::unique_ptr<QProcess> process;
    std::optional<pid_t> processGroup;
};

namespace {

bool isLineBreak(QChar character)
{
    const char16_t code = character.unicode();
    return code == u'\n' || code == u'\r' || code == u'\v' || code == u'\f' || code == 0x85 || code == 0x2028
        || code == 0x2029;
}

// Kills every program of the pipeline; the group id is the pid of its first member.
void killGroup(const std::optional<pid_t>& group)
{
    if (group && *group > 1) ::kill(-*group, SIGKILL);
}

// What runs in the forked child before it becomes `apertium`, so only calls that are safe
// after a fork of a threaded program.

void killOwnGroup(int) { ::kill(0, SIGKILL); }

// Parent-death signals are not inherited by the pipeline the `apertium` script starts, so one
// more process in the group, a child of the script, takes the whole group down when the script
// ends: killed with the application, or done.
void startGroupSentinel()
{
    const pid_t script = ::getpid();
    // Never outside a group of the pipeline's own: the sentinel kills the group it is in.
    if (::getpgid(0) != script || ::fork() != 0) return;
    struct sigaction action {};
    action.sa_handler = killOwnGroup;
    ::sigaction(SIGTERM, &action, nullptr);
    sigset_t terminate;
    ::sigemptyset(&terminate);
    ::sigaddset(&terminate, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &terminate, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != script) killOwnGroup(SIGTERM);
    // No copy of the pipes: the application sees its output end and the start succeed.
    if (::close_range(0, ~0U, 0) != 0)
        for (int descriptor = 0; descriptor < 1024; ++descriptor) ::close(descriptor);
    for (;;) ::pause();
}

// Its own process group, so that cancelling kills the whole pipeline; and it dies with the
// application (the thread that starts it is the main thread, which lives as long).
void prepareChild(pid_t application)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != application) ::_exit(127);
    startGroupSentinel();
}

} // namespace

ApertiumTranslator::ApertiumTranslator(QString modesFolder, QString program)
    : modesFolder_(std::move(modesFolder)), program_(std::move(program))
{
}

ApertiumTranslator::~ApertiumTranslator()
{
    if (run_) {
        killGroup(run_->processGroup);
        run_.reset();
    }
}

void ApertiumTranslator::supportedLanguages(std::function<void(QStringList)> completion)
{
    // `apertium -l` takes almost a second; the folder listing is what it prints anyway.
    globalAsync([folder = modesFolder_, completion = std::move(completion)]() mutable {
        QStringList languages = ApertiumModes::targets(ApertiumModes::read(folder));
        mainAsync([completion = std::move(completion), languages = std::move(languages)] { completion(languages); });
    }, QualityOfService::userInitiated);
}

void ApertiumTranslator::sourceLanguages(const QString& target, std::function<void(QStringList)> completion)
{
    globalAsync([folder = modesFolder_, target, completion = std::move(completion)]() mutable {
        QStringList languages = ApertiumModes::sources(ApertiumModes::read(folder), target);
        mainAsync([completion = std::move(completion), languages = std::move(languages)] { completion(languages); });
    }, QualityOfService::userInitiated);
}

void ApertiumTranslator::translate(const QString& source, const QString& target,
                                   std::vector<TranslationRequest> requests, std::function<void()> onStarted,
                                   std::function<void(Result)> completion)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->source = source;
    run->target = target;
    run->requests = std::move(requests);
    run->onStarted = std::move(onStarted);
    run->completion = std::move(completion);
    run_ = run;
    globalAsync([this, folder = modesFolder_, weakRun = std::weak_ptr(run)] {
        auto modes = ApertiumModes::read(folder);
        mainAsync([this, weakRun, modes = std::move(modes)] {
            // A cancelled or replaced batch is no longer held, so nothing of it runs on.
            const auto run = weakRun.lock();
            if (run && run_ == run) start(run, modes);
        });
    }, QualityOfService::userInitiated);
}

void ApertiumTranslator::start(const std::shared_ptr<Run>& run, const std::vector<ApertiumMode>& modes)
{
    const auto mode = ApertiumModes::choose(modes, run->source, run->target);
    if (!mode) {
        finish(run, std::unexpected(TranslatorError{TranslatorError::Code::unsupportedLanguagePairing, {}}));
        return;
    }
    if (run->requests.empty()) {
        if (run->onStarted) run->onStarted();
        finish(run, std::vector<TranslationResponse>{});
        return;
    }
    const QString executable = program_.contains(QLatin1Char('/')) ? program_ : QStandardPaths::findExecutable(program_);
    if (executable.isEmpty()) {
        finish(run, std::unexpected(TranslatorError{TranslatorError::Code::engineFailed,
                                                    QStringLiteral("%1 is not installed").arg(program_)}));
        return;
    }
    run->process = std::make_unique<QProcess>();
    QProcess* process = run->process.get();
    process->setProgram(executable);
    process->setArguments({QStringLiteral("-u"), QStringLiteral("-f"), QStringLiteral("txt"), mode->name});
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Apertium's programs abort on a locale the system has not generated, and the pipeline still
    // ends with status 0 and no output; the texts are UTF-8 whatever the desktop's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier([application = ::getpid()] { prepareChild(application); });
    const std::weak_ptr<Run> weakRun = run;
    QObject::connect(process, &QProcess::started, process, [this, weakRun, process] {
        const auto run = weakRun.lock();
        if (!run || run_ != run) return;
        run->processGroup = pid_t(process->processId());
        process->write(input(run->requests));
        process->closeWriteChannel();
        if (run->onStarted) run->onStarted();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, weakRun, process](QProcess::ProcessError error) {
        const auto run = weakRun.lock();
        if (!run || run_ != run || error != QProcess::FailedToStart) return;
        finish(run, std::unexpected(TranslatorError{TranslatorError::Code::engineFailed, process->errorString()}));
    });
    QObject::connect(process, &QProcess::finished, process, [this, weakRun, process](int exitCode, QProcess::ExitStatus status) {
        const auto run = weakRun.lock();
        if (!run || run_ != run) return;
        run->processGroup.reset();
        if (status != QProcess::NormalExit || exitCode != 0) {
            const QString error = QString::fromUtf8(process->readAllStandardError()).section(QLatin1Char('\n'), 0, 0);
            finish(run, std::unexpected(TranslatorError{
                            TranslatorError::Code::engineFailed,
                            QStringLiteral("apertium stopped with status %1%2").arg(exitCode).arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error.left(200))}));
            return;
        }
        finish(run, responses(process->readAllStandardOutput(), run->requests));
    });
    process->start();
    if (process->processId() > 0) run->processGroup = pid_t(process->processId());
}

void ApertiumTranslator::finish(const std::shared_ptr<Run>& run, Result result)
{
    if (run_ == run) run_.reset();
    auto completion = std::exchange(run->completion, nullptr);
    // The process object may be the sender of the signal being handled.
    if (run->process) run->process.release()->deleteLater();
    if (completion) completion(std::move(result));
}

void ApertiumTranslator::cancel()
{
    const auto run = std::exchange(run_, nullptr);
    if (!run) return;
    killGroup(run->processGroup);
    if (run->process) {
        run->process->disconnect();
        // Reaps the killed leader; the group's other programs die with it.
        run->process->waitForFinished(1000);
    }
    run->processGroup.reset();
    finish(run, std::unexpected(TranslatorError{TranslatorError::Code::cancelled, {}}));
}

std::optional<pid_t> ApertiumTranslator::runningProcessGroup() const
{
    return run_ ? run_->processGroup : std::nullopt;
}

QByteArray ApertiumTranslator::input(const std::vector<TranslationRequest>& requests)
{
    QString text;
    for (const auto& request : requests) {
        QString line = request.sourceText;
        for (QChar& character : line)
            if (isLineBreak(character)) character = QLatin1Char(' ');
        text += line + QLatin1Char('\n');
    }
    return text.toUtf8();
}

std::vector<TranslationResponse> ApertiumTranslator::responses(const QByteArray& output,
                                                               const std::vector<TranslationRequest>& requests)
{
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    std::vector<TranslationResponse> result;
    for (std::size_t index = 0; index < requests.size() && qsizetype(index) < lines.size(); ++index)
        result.push_back({requests[index].clientIdentifier, lines[qsizetype(index)]});
    return result;
}

} // namespace zentrope::platform
