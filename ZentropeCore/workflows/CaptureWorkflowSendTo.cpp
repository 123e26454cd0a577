// The Send to step of a run: a target asked for in the picker, or a paste into the front
// application.
#include "CaptureWorkflowExecution.h"

#include "Clipboard.h"
#include "Dispatch.h"
#include "SendToPasteKey.h"
#include "ZentropeLocalisation.h"

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <QUrl>

namespace zentrope {

namespace {

Q_LOGGING_CATEGORY(lcSendTo, "com.zentrope.workflows.send-to")

using platform::PasteKey;

QString permissionMessage(const QString& keyLabel) {
    return LF("Copied. Press %1$@ to paste: pasting for you needs the Accessibility permission.", keyLabel);
}

// The capture is on the clipboard; the target's own paste key is what the person presses.
QString notForwardMessage(const QString& targetName, PasteKey key) {
    return LF("Copied. %1$@ did not come forward: switch to it and press %2$@.", targetName, SendToPasteKey::label(key));
}

// Whether a key for the session can be pressed into a window known to show it: its own
// terminal window, its pane's terminal, or the desktop application that hosts it.
bool reachable(const AgentSession& session) {
    return session.hostWindow || (session.hostURL && (session.pane || !session.inTerminal));
}

std::optional<QByteArray> pngData(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return data;
}

} // namespace

void CaptureWorkflowExecution::paste(const CaptureWorkflowAction& action) {
    // The pasting step pastes into whatever is in front, by design.
    if (!allowsKeys(L("Paste needs the Accessibility permission. Nothing was pasted."))) return advance();
    auto self = shared_from_this();
    platform::mainAfter(action.pasteDelay, [self] {
        self->services_.keyboard.press(PasteKey::controlV);
        self->didSucceed_ = true;
        platform::mainAfter(0.3, [self] { self->advance(); });
    });
}

bool CaptureWorkflowExecution::allowsKeys(const QString& withoutPermission) const {
    const CaptureWorkflowPaste::Keyboard& keyboard = services_.keyboard;
    if (keyboard.isAllowed && keyboard.isAllowed()) return true;
    toast(withoutPermission, 3.5);
    return false;
}

void CaptureWorkflowExecution::pressInto(const CaptureWorkflowAction& action, PasteKey key,
                                         const SendToActivation::Target& target, const QString& targetName,
                                         const QString& sentName) {
    if (!allowsKeys(permissionMessage(SendToPasteKey::label(key)))) return advance();
    auto self = shared_from_this();
    platform::mainAfter(action.pasteDelay, [self, key, target, targetName, sentName] {
        const CaptureWorkflowPaste::Keyboard& keyboard = self->services_.keyboard;
        // The person may have switched away during the wait, or the target never came
        // forward: pressing then would paste into the wrong window, perhaps the wrong chat or
        // another window of the same terminal.
        const bool inFront = keyboard.frontmost && keyboard.frontmost() == target.process &&
                             (!target.window || (keyboard.activeWindow && keyboard.activeWindow() == target.window));
        if (!inFront) {
            self->toast(notForwardMessage(targetName, key), 4);
            return self->finish();
        }
        keyboard.press(key);
        self->didSucceed_ = true;
        self->toast(LF("Sent to %1$@", sentName), 2.5);
        platform::mainAfter(0.3, [self] { self->advance(); });
    });
}

void CaptureWorkflowExecution::leaveToThePerson(const AgentSession& session, PasteKey key) {
    toast(LF("Copied. Press %1$@ in the terminal running %2$@.", SendToPasteKey::label(key), session.agent), 5);
    finish();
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
    const SendToActivation::Target target{app.processIdentifier};
    if (!ready) {
        toast(notForwardMessage(app.name, PasteKey::controlV), 4);
        return finish();
    }
    const CaptureWorkflowPaste::Keyboard& keyboard = services_.keyboard;
    if (!keyboard.isAllowed || !keyboard.isAllowed() || !services_.focusComposer)
        return pressInto(action, PasteKey::controlV, target, app.name, app.name);
    auto self = shared_from_this();
    services_.focusComposer(app.processIdentifier, app.bundleIdentifier, false, std::nullopt, [self, action, app, target] {
        self->pressInto(action, PasteKey::controlV, target, app.name, app.name);
    });
}

void CaptureWorkflowExecution::deliver(const AgentSession& session, const CaptureWorkflowAction& action) {
    auto self = shared_from_this();
    platform::globalAsync(
        [self, session, action, framed = isFramed_, image = image_, png = capture_.pngData()] {
            const std::optional<QByteArray> data = framed ? pngData(*image) : png;
            std::optional<std::expected<QString, QString>> delivered;
            if (data && self->services_.deliverToInbox)
                delivered = self->services_.deliverToInbox(*data, session.projectURL.toLocalFile());
            platform::mainAsync([self, session, action, delivered, bytes = data.value_or(QByteArray())] {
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
                const PasteKey key = SendToPasteKey::forSession(session);
                if (!self->copyDelivered(path, bytes, key)) {
                    self->toast(L("Could not copy the file path."), 3);
                    return self->finish();
                }
                self->didSucceed_ = true;
                // A key goes only into a window known to show this agent; where none is, the
                // person pastes it themselves.
                if (!reachable(session)) return self->leaveToThePerson(session, key);
                self->bringForward(session, [self, session, action, key](std::optional<std::int64_t> host, bool shown) {
                    if (!shown) return self->leaveToThePerson(session, key);
                    // A host that never came up is not in front either: -1 is no process.
                    const SendToActivation::Target target =
                        session.hostWindow ? SendToActivation::Target{session.hostWindow->process, session.hostWindow->id}
                                           : SendToActivation::Target{host.value_or(-1)};
                    self->pressInto(action, key, target, session.hostName.value_or(session.title()), session.title());
                });
            });
        },
        platform::QualityOfService::userInitiated);
}

bool CaptureWorkflowExecution::copyDelivered(const QString& path, const QByteArray& png, PasteKey key) const {
    // The image for agents that attach it from the clipboard, and for every other reader the
    // file's address and, on every text target, its plain path.
    platform::ClipboardItem item(platform::ClipboardType::png, png);
    item.set(platform::ClipboardType::uriList, QUrl::fromLocalFile(path).toEncoded());
    item.set(platform::ClipboardType::plainText, path.toUtf8());
    platform::Clipboard& clipboard = platform::Clipboard::general();
    if (!clipboard.replaceContents({item})) return false;
    // Whichever of its paste keys the person presses in a terminal, should it come to that, and
    // Shift+Insert where the terminal is not known, paste the path.
    if (key == PasteKey::controlV) return true;
    clipboard.writeSelectionText(path);
    return key != PasteKey::shiftInsert || !clipboard.selectionText() || clipboard.selectionText() == path;
}

void CaptureWorkflowExecution::bringForward(const AgentSession& session,
                                            std::function<void(std::optional<std::int64_t>, bool)> then) {
    // Two branches, the pane and the host, each finishing once; `then` follows the last.
    struct Join {
        int pending = 1;
        std::optional<std::int64_t> host;
        bool shown = true;
        std::function<void(std::optional<std::int64_t>, bool)> then;
        void leave() {
            if (--pending == 0) then(host, shown);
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
    // A multiplexer's client terminal shows only its session's current window (and pane).
    const auto showInClient = [&](std::function<bool()> show) {
        ++join->pending;
        platform::blockingAsync([join, show = std::move(show)] {
            const bool shown = show();
            platform::mainAsync([join, shown] {
                join->shown = join->shown && shown;
                join->leave();
            });
        });
    };
    if (session.tmuxPane) {
        showInClient([self, pane = *session.tmuxPane] {
            return self->services_.showTmuxPane && self->services_.showTmuxPane(pane);
        });
    }
    if (session.screenWindow) {
        showInClient([self, window = *session.screenWindow] {
            return self->services_.showScreenWindow && self->services_.showScreenWindow(window);
        });
    }
    if (session.hostURL || (session.hostWindow && services_.openHostWindow)) {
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
        // The window that shows the agent, not whichever window of its terminal application
        // happens to be in front.
        if (session.hostWindow && services_.openHostWindow)
            services_.openHostWindow(*session.hostWindow, hostCame);
        else if (session.activationURL && services_.openSessionURL)
            services_.openSessionURL(*session.activationURL, *session.hostURL, hostCame);
        else if (services_.openHost)
            services_.openHost(*session.hostURL, hostCame);
        else
            hostCame(std::nullopt);
    }
    join->leave();
}

} // namespace zentrope
