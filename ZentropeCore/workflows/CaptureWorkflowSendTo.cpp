// The Send to step of a run: a target asked for in the picker, or a paste into the front
// application.
#include "CaptureWorkflowExecution.h"

#include "Clipboard.h"
#include "Dispatch.h"
#include "ZentropeLocalisation.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QUrl>

namespace zentrope {

namespace {

Q_LOGGING_CATEGORY(lcSendTo, "com.zentrope.workflows.send-to")

const QString pasteKey = QStringLiteral("⌘V");
const QString terminalPasteKey = QStringLiteral("⌃V");

QString permissionMessage(const QString& key) {
    return LF("Copied. Press %1$@ to paste: pasting for you needs the Accessibility permission.", L(key));
}

std::optional<QByteArray> pngData(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return data;
}

} // namespace

void CaptureWorkflowExecution::paste(const CaptureWorkflowAction& action) {
    press(action, false, L("Paste needs the Accessibility permission. Nothing was pasted."));
}

void CaptureWorkflowExecution::press(const CaptureWorkflowAction& action, bool control, const QString& withoutPermission,
                                     std::optional<std::int64_t> target, const QString& targetName) {
    if (!services_.keyboard.isAllowed || !services_.keyboard.isAllowed()) {
        toast(withoutPermission, 3.5);
        return advance();
    }
    auto self = shared_from_this();
    platform::mainAfter(action.pasteDelay, [self, control, target, targetName] {
        const CaptureWorkflowPaste::Keyboard& keyboard = self->services_.keyboard;
        // The person may have switched away during the wait, or the target never came
        // forward: pressing then would paste into the wrong window, perhaps the wrong chat.
        if (target && (!keyboard.frontmost || keyboard.frontmost() != *target)) {
            self->toast(LF("Copied. %1$@ did not come forward: switch to it and press ⌘V.", targetName), 4);
            return self->finish();
        }
        keyboard.press(control);
        self->didSucceed_ = true;
        platform::mainAfter(0.3, [self] { self->advance(); });
    });
}

void CaptureWorkflowExecution::askForTarget(const CaptureWorkflowAction& action) {
    auto self = shared_from_this();
    // The scan reads other programs' databases and runs their tools: it blocks, so it stays off
    // the shared pool that image work needs.
    platform::blockingAsync(
        [self, action] {
            std::vector<AgentSession> sessions = self->services_.agentSessions ? self->services_.agentSessions()
                                                                               : std::vector<AgentSession>{};
            platform::mainAsync([self, action, sessions = std::move(sessions)] {
                const std::vector<RunningApp> apps =
                    self->services_.runningApps ? self->services_.runningApps() : std::vector<RunningApp>{};
                if ((sessions.empty() && apps.empty()) || !self->services_.chooseTarget) {
                    self->toast(L("No open app found."), 3.5);
                    return self->finish();
                }
                self->services_.chooseTarget(
                    self->workflowID_, sessions, apps, self->anchor_, [self, action](std::optional<SendToTarget> target) {
                        if (!target) return self->finish();
                        if (const AgentSession* session = target->agent()) return self->deliver(*session, action);
                        const RunningApp app = *target->app();
                        self->copy();
                        if (!self->services_.bringAppForward) return self->send(app, false, action);
                        self->services_.bringAppForward(app, [self, app, action](bool ready) {
                            self->send(app, ready, action);
                        });
                    });
            });
        });
}

void CaptureWorkflowExecution::send(const RunningApp& app, bool ready, const CaptureWorkflowAction& action) {
    if (!ready) {
        toast(LF("Copied. %1$@ did not come forward: switch to it and press ⌘V.", app.name), 4);
        return finish();
    }
    toast(LF("Sent to %1$@", app.name), 2.5);
    const QString message = permissionMessage(pasteKey);
    if (!services_.keyboard.isAllowed || !services_.keyboard.isAllowed() || !services_.focusComposer)
        return press(action, false, message, app.processIdentifier, app.name);
    auto self = shared_from_this();
    services_.focusComposer(app.processIdentifier, app.bundleIdentifier, false, std::nullopt,
                            [self, action, message, app] { self->press(action, false, message, app.processIdentifier, app.name); });
}

void CaptureWorkflowExecution::deliver(const AgentSession& session, const CaptureWorkflowAction& action) {
    auto self = shared_from_this();
    platform::globalAsync(
        [self, session, action, framed = isFramed_, image = image_, png = capture_.pngData()] {
            const std::optional<QByteArray> data = framed ? pngData(*image) : png;
            std::optional<std::expected<QString, QString>> delivered;
            if (data && self->services_.deliverToInbox)
                delivered = self->services_.deliverToInbox(*data, session.projectURL.toLocalFile());
            platform::mainAsync([self, session, action, delivered] {
                if (!delivered) {
                    self->toast(LF("Could not send the capture: %1$@",
                                   L("Zentrope could not encode the selected image format.")),
                                3.5);
                    return self->finish();
                }
                if (!*delivered) {
                    qCWarning(lcSendTo).noquote() << "Send to agent failed:" << delivered->error();
                    self->toast(LF("Could not send the capture: %1$@", delivered->error()), 3.5);
                    return self->finish();
                }
                const QString path = **delivered;
                platform::ClipboardItem item(platform::ClipboardType::uriList, QUrl::fromLocalFile(path).toEncoded());
                item.set(platform::ClipboardType::plainText, path.toUtf8());
                platform::Clipboard::general().clearContents();
                platform::Clipboard::general().writeItems({item});
                self->didSucceed_ = true;
                self->toast(LF("Sent to %1$@", session.title()), 2.5);
                self->bringForward(session, [self, session, action](std::optional<std::int64_t> host) {
                    const QString message = permissionMessage(session.inTerminal ? terminalPasteKey : pasteKey);
                    // A host that never came up is not in front either: -1 is no process.
                    const std::optional<std::int64_t> target =
                        session.hostURL ? std::optional<std::int64_t>(host.value_or(-1)) : std::nullopt;
                    self->press(action, session.inTerminal, message, target, session.hostName.value_or(session.title()));
                });
            });
        },
        platform::QualityOfService::userInitiated);
}

void CaptureWorkflowExecution::bringForward(const AgentSession& session,
                                            std::function<void(std::optional<std::int64_t>)> then) {
    // Two branches, the pane and the host, each finishing once; `then` follows the last.
    struct Join {
        int pending = 1;
        std::optional<std::int64_t> host;
        std::function<void(std::optional<std::int64_t>)> then;
        void leave() {
            if (--pending == 0) then(host);
        }
    };
    auto join = std::make_shared<Join>();
    join->then = std::move(then);
    auto self = shared_from_this();
    if (session.pane && services_.focusPane) {
        ++join->pending;
        // Focusing the pane waits for Tern's tool to exit.
        platform::blockingAsync([self, join, pane = *session.pane] {
            self->services_.focusPane(pane);
            platform::mainAsync([join] { join->leave(); });
        });
    }
    if (session.hostURL) {
        ++join->pending;
        auto hostCame = [self, join, session](std::optional<std::int64_t> pid) {
            join->host = pid;
            const auto& keyboard = self->services_.keyboard;
            if (!pid || session.inTerminal || !self->services_.focusComposer || !keyboard.isAllowed ||
                !keyboard.isAllowed())
                return join->leave();
            const std::optional<QString> title = session.activationURL ? session.threadTitle : std::nullopt;
            self->services_.focusComposer(*pid, std::nullopt, true, title, [join] { join->leave(); });
        };
        if (session.activationURL && services_.openSessionURL)
            services_.openSessionURL(*session.activationURL, *session.hostURL, hostCame);
        else if (services_.openHost)
            services_.openHost(*session.hostURL, hostCame);
        else
            hostCame(std::nullopt);
    }
    join->leave();
}

} // namespace zentrope
