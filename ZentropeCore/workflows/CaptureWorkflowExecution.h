#pragma once

#include "ActiveCapture.h"
#include "AgentSession.h"
#include "CaptureWorkflow.h"
#include "CaptureWorkflowMode.h"
#include "CaptureWorkflowPaste.h"
#include "Geometry.h"
#include "RunningApp.h"
#include "SendToActivation.h"
#include "SendToTarget.h"

#include <QDateTime>

#include <expected>
#include <functional>
#include <memory>

namespace zentrope {

namespace platform {
class Workspace;
}

// One run of one workflow over one capture. Its steps run on the main thread; saving and agent
// delivery hop to background threads and back. Nobody keeps the run: the work it waits for
// holds it until the last step.
class CaptureWorkflowExecution : public std::enable_shared_from_this<CaptureWorkflowExecution> {
public:
    using TargetCompletion = std::function<void(std::optional<SendToTarget>)>;
    struct Services {
        // Puts the capture on the clipboard through the application; false when it is gone.
        std::function<bool(const ActiveCapture&)> copyCapture;
        std::function<void(const QString& feature)> countUsage;
        std::function<void(const QString& text, double seconds)> showToast;
        // Told once, when the run ends, if its output left: a copy, a save or a send succeeded.
        std::function<void()> onOutputLeft;
        // The next {counter}, stored at once.
        std::function<std::int64_t()> nextCounter;
        std::shared_ptr<platform::Workspace> workspace;
        std::function<std::vector<AgentSession>()> agentSessions;
        std::function<std::vector<RunningApp>()> runningApps;
        std::function<void(const QUuid&, const std::vector<AgentSession>&, const std::vector<RunningApp>&,
                           const std::optional<Rect>&, TargetCompletion)>
            chooseTarget;
        std::function<void(const RunningApp&, std::function<void(bool ready)>)> bringAppForward;
        std::function<void(const TerminalPane&)> focusPane;
        // Makes a tmux pane the one its client shows; whether it then is. Blocks.
        std::function<bool(const TmuxPane&)> showTmuxPane;
        // Makes a GNU screen window the one its session's display shows; whether it then is. Blocks.
        std::function<bool(const GnuScreenWindow&)> showScreenWindow;
        // Opens an agent session's link in its host; the host's process when it came up.
        std::function<void(const QUrl& activation, const QUrl& host, std::function<void(std::optional<std::int64_t>)>)>
            openSessionURL;
        // Starts or activates the host application of a desktop entry; its process when found.
        std::function<void(const QUrl& host, std::function<void(std::optional<std::int64_t>)>)> openHost;
        // Activates exactly the window that shows an agent; its process once it is in front.
        std::function<void(const HostWindow&, std::function<void(std::optional<std::int64_t>)>)> openHostWindow;
        std::function<void(std::int64_t pid, const std::optional<QString>& bundleIdentifier, bool requireTextArea,
                           const std::optional<QString>& expectedThreadTitle, std::function<void()>)>
            focusComposer;
        std::function<std::expected<QString, QString>(const QByteArray& png, const QString& projectFolder)> deliverToInbox;
        CaptureWorkflowPaste::Keyboard keyboard;

        // The desktop's services for everything but the application's own three.
        static Services live();
    };

    CaptureWorkflowExecution(const CaptureWorkflow& workflow, const ActiveCapture& capture, CaptureWorkflowMode mode,
                             bool skipsFrames, std::optional<Rect> anchor, QDateTime date, Services services);

    // Main thread, once.
    void start();

private:
    void advance();
    void finish();
    void toast(const QString& text, double seconds) const;
    void frame(const CaptureWorkflowAction& action);
    void copy();
    void save(const CaptureWorkflowAction& action);
    void copyPath();
    void reveal();
    void open(const CaptureWorkflowAction& action);
    void openFinished(const std::expected<void, QString>& started);
    std::optional<QString> savedFile() const;

    // The Send to step.
    void askForTarget(const CaptureWorkflowAction& action);
    void paste(const CaptureWorkflowAction& action);
    void send(const RunningApp& app, bool ready, const CaptureWorkflowAction& action);
    void deliver(const AgentSession& session, const CaptureWorkflowAction& action);
    // Brings the session's pane and host forward; then the host's process, and whether its pane
    // is the one shown.
    void bringForward(const AgentSession& session, std::function<void(std::optional<std::int64_t>, bool)> then);
    // Whether keys can be posted; shows the message when not.
    bool allowsKeys(const QString& withoutPermission) const;
    // Presses the paste key after the step's delay, only while the target is in front, and says
    // "Sent to" once it did; otherwise says which key to press where.
    void pressInto(const CaptureWorkflowAction& action, platform::PasteKey key, const SendToActivation::Target& target,
                   const QString& targetName, const QString& sentName);
    // Ends the step with the capture on the clipboard and the person told which key to press in
    // the agent's terminal.
    void leaveToThePerson(const AgentSession& session, platform::PasteKey key);
    // The clipboard of a Send to an agent: the image, its file's address and its path as text;
    // for a key that pastes text, the path in the primary selection too.
    bool copyDelivered(const QString& path, const QByteArray& png, platform::PasteKey key) const;

    std::vector<CaptureWorkflowAction> actions_;
    ActiveCapture capture_;
    CaptureWorkflowMode mode_;
    QDateTime date_;
    bool skipsFrames_;
    std::size_t index_ = 0;
    ImageRef image_;
    bool isFramed_ = false;
    std::optional<std::expected<QString, QString>> latestSave_;
    // An output of the run succeeded (a copy, a save, a send); a frame alone is no output.
    bool didSucceed_ = false;
    bool finished_ = false;
    QUuid workflowID_;
    std::optional<Rect> anchor_;
    Services services_;
};

} // namespace zentrope
