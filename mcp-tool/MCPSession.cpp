#include "MCPSession.h"

#include <system_error>
#include <thread>

namespace zentrope {

MCPSession::MCPSession(const MCPServer& server, Forward forward, Write write)
    : server_(server), forward_(std::move(forward)), write_(std::move(write)) {}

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
    std::list<Call>::iterator call;
    {
        std::lock_guard guard(callsLock_);
        if (calls_.size() >= std::size_t(maximumCalls))
            return write(MCPServer::callReply(id, AgentBridgeResponse::failure(tooManyCallsMessage)));
        call = calls_.insert(calls_.end(), Call{id, std::make_shared<AgentBridgeCancellation>()});
    }
    try {
        std::thread([this, call, id = std::move(id), request = std::move(request)] {
            const AgentBridgeResponse response = forward_(request, *call->cancellation);
            finish(call, MCPServer::callReply(id, response));
        }).detach();
    } catch (const std::system_error&) {
        finish(call, MCPServer::callReply(call->id, AgentBridgeResponse::failure(tooManyCallsMessage)));
    }
}

void MCPSession::finish(std::list<Call>::iterator call, const std::string& reply) {
    bool cancelled;
    {
        std::lock_guard guard(callsLock_);
        cancelled = call->cancellation->isCancelled();
        calls_.erase(call);
    }
    // A cancelled call is not answered.
    if (!cancelled) write(reply);
}

void MCPSession::write(const std::string& reply) {
    std::lock_guard guard(writeLock_);
    if (!closed_) write_(reply);
}

} // namespace zentrope
