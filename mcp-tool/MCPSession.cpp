/*
 * Sorts each incoming line through the server and gives every tool call a thread of its own, while
 * other answers are written straight from the reading thread. A call passes through start(), the
 * forward function and finish(), which marks it finished and writes its reply. One lock guards the
 * list of calls, the other the output and its closed flag. Where both are needed, the list lock is
 * taken first, so the write function must not call back into the session.
 */
#include "MCPSession.h"

#include <algorithm>
#include <system_error>

namespace zentrope {

MCPSession::MCPSession(MCPServer& server, Forward forward, Write write)
    : server_(server), forward_(std::move(forward)), write_(std::move(write)) {}

MCPSession::~MCPSession() {
    // Cancelling comes first, so that a forward function that heeds cancellation returns soon and
    // the join does not wait out a long call.
    close();
    join(true);
}

void MCPSession::refuseOversizedLine() { write(MCPServer::parseErrorReply()); }

void MCPSession::handle(std::string_view line) {
    MCPMessage message = server_.read(line);
    switch (message.kind) {
    case MCPMessage::Kind::none: return;
    case MCPMessage::Kind::reply: return write(message.reply);
    case MCPMessage::Kind::toolCall: return start(std::move(message.id), std::move(message.request));
    case MCPMessage::Kind::cancellation: {
        std::lock_guard guard(callsLock_);
        for (Call& call : calls_)
            if (call.id == message.id) call.cancellation->cancel();
        return;
    }
    }
}

void MCPSession::close() {
    {
        std::lock_guard guard(callsLock_);
        for (Call& call : calls_) call.cancellation->cancel();
    }
    std::lock_guard guard(writeLock_);
    closed_ = true;
}

void MCPSession::start(nlohmann::json id, AgentBridgeRequest request) {
    // Clears out ended calls before the lock is taken, because join() takes the same non-recursive
    // lock.
    join(false);
    std::lock_guard guard(callsLock_);
    // A call can be finished and still be listed, so only unfinished ones count: with 16 of them
    // running, the next is refused.
    const auto running = std::ranges::count_if(calls_, [](const Call& call) { return !call.finished; });
    if (running >= maximumCalls)
        return write(MCPServer::callReply(id, AgentBridgeResponse::failure(tooManyCallsMessage)));
    // The thread keeps this list iterator, which stays valid while other calls are added, erased
    // or spliced away.
    const auto call = calls_.insert(calls_.end(), Call{id, std::make_shared<AgentBridgeCancellation>(), {}});
    // Started under the lock, so that the call cannot finish before it holds its thread.
    try {
        call->thread = std::thread([this, call, id = std::move(id), request = std::move(request)] {
            const AgentBridgeResponse response = forward_(request, *call->cancellation);
            finish(call, MCPServer::callReply(id, response));
        });
    } catch (const std::system_error&) {
        // The id parameter has been moved into the thread's function, so it is taken from the
        // call, and copied before the erase destroys it.
        const nlohmann::json callID = call->id;
        calls_.erase(call);
        write(MCPServer::callReply(callID, AgentBridgeResponse::failure(tooManyCallsMessage)));
    }
}

void MCPSession::finish(std::list<Call>::iterator call, const std::string& reply) {
    bool cancelled;
    {
        std::lock_guard guard(callsLock_);
        // Read under the lock that handle() cancels under: a cancellation that comes before this
        // suppresses the reply, a later one no longer does.
        cancelled = call->cancellation->isCancelled();
        call->finished = true;
    }
    // A cancelled call is not answered.
    if (!cancelled) write(reply);
}

void MCPSession::join(bool all) {
    // Calls are moved out under the lock but joined after it is released, since a running call
    // needs that lock in finish(). Splicing keeps the iterator held by its thread valid.
    std::list<Call> ended;
    {
        std::lock_guard guard(callsLock_);
        for (auto call = calls_.begin(); call != calls_.end();) {
            const auto next = std::next(call);
            if (all || call->finished) ended.splice(ended.end(), calls_, call);
            call = next;
        }
    }
    for (Call& call : ended)
        if (call.thread.joinable()) call.thread.join();
}

void MCPSession::write(const std::string& reply) {
    std::lock_guard guard(writeLock_);
    if (!closed_) write_(reply);
}

} // namespace zentrope
