#include "AgentBridgeListener.h"

#include "AgentBridgeReplyOnce.h"
#include "AgentBridgeSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace zentrope {

struct AgentBridgeListener::Listening {
    int socket = -1;
    // Written once by stop() to wake the accept thread.
    int wakeRead = -1;
    int wakeWrite = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::shared_ptr<const Handler> handler;
    // Connections accepted and not yet closed, shared with their threads.
    std::shared_ptr<std::atomic<int>> openConnections = std::make_shared<std::atomic<int>>(0);

    ~Listening() {
        for (int descriptor : {socket, wakeRead, wakeWrite})
            if (descriptor >= 0) close(descriptor);
    }
};

namespace {

// Creates every missing folder of the path with 0700; existing folders are left as they are.
std::expected<void, AgentBridgeSocketError> makeFolders(const std::string& folder) {
    if (folder.empty()) return {};
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (mkdir(prefix.c_str(), 0700) < 0 && errno != EEXIST)
            return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
        if (slash == std::string::npos) return {};
    }
}

// Another listener may have taken the path since; its socket is not ours to remove.
void unlinkIfSame(const std::string& path, dev_t device, ino_t inode) {
    struct stat current {};
    if (stat(path.c_str(), &current) == 0 && current.st_dev == device && current.st_ino == inode) unlink(path.c_str());
}

std::string parentFolder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The sockets this process listens on, removed at exit() too: when the X server goes, the
// application ends through exit() from inside the event loop, past every destructor that would
// stop its listener, and a socket left behind would look like a running application.
class ExitCleanup {
public:
    // Never destroyed: a listener may still stop during the static destruction at exit.
    static ExitCleanup& shared() {
        static ExitCleanup* const cleanup = [] {
            auto* made = new ExitCleanup;
            std::atexit([] { shared().unlinkAll(); });
            return made;
        }();
        return *cleanup;
    }
    void add(const AgentBridgeListener* owner, const std::string& path, dev_t device, ino_t inode) {
        std::lock_guard lock(mutex_);
        bound_.push_back({owner, path, device, inode});
    }
    void remove(const AgentBridgeListener* owner) {
        std::lock_guard lock(mutex_);
        std::erase_if(bound_, [&](const Bound& b) { return b.owner == owner; });
    }
    void unlinkAll() {
        std::lock_guard lock(mutex_);
        for (const Bound& b : bound_) unlinkIfSame(b.path, b.device, b.inode);
    }

private:
    struct Bound {
        const AgentBridgeListener* owner;
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::mutex mutex_;
    std::vector<Bound> bound_;
};

// Accepting that fails for want of descriptors or memory fails again at once while the pending
// connection waits: the loop pauses this long instead of spinning.
constexpr int acceptPauseMilliseconds = 200;

// Waits for the reply or for the peer to go, whichever comes first; true for the reply. Only a
// peer gone both ways counts: a client may close its sending side after the request and still
// read the answer.
bool awaitReply(int descriptor, const AgentBridgeReplyOnce& reply) {
    while (true) {
        pollfd watched[2] = {{descriptor, 0, 0}, {reply.wakeDescriptor(), POLLIN, 0}};
        const int count = reply.wakeDescriptor() >= 0 ? 2 : 1;
        const int ready = poll(watched, nfds_t(count), count == 2 ? -1 : 50);
        if (reply.isSent()) return true;
        if (ready < 0 && errno != EINTR) return false;
        if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
}

void serve(int descriptor, const std::shared_ptr<const AgentBridgeListener::Handler>& handler) {
    auto reply = std::make_shared<AgentBridgeReplyOnce>();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(AgentBridgeSocket::connectionTimeout);
    const auto line = AgentBridgeSocket::readLine(descriptor, deadline);
    std::optional<AgentBridgeRequest> request;
    if (line)
        if (auto decoded = AgentBridgeRequest::decode(*line)) request = std::move(*decoded);
    if (!request) {
        reply->send(AgentBridgeResponse::failure(AgentBridgeListener::unreadableRequestMessage));
    } else {
        auto cancellation = std::make_shared<AgentBridgeCancellation>();
        (*handler)(*request, [reply](const AgentBridgeResponse& response) { reply->send(response); }, cancellation);
        if (!awaitReply(descriptor, *reply)) {
            cancellation->cancel();
            close(descriptor);
            return;
        }
    }
    // The peer may have gone; its loss is not ours to report.
    (void)AgentBridgeSocket::writeLine(*reply->line(), descriptor);
    close(descriptor);
}

// Tells a connection over the limit why it is closed, without waiting on it.
void refuse(int descriptor) {
    const std::string line = AgentBridgeResponse::failure(AgentBridgeListener::tooManyConnectionsMessage).encoded() + "\n";
    (void)!::send(descriptor, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(descriptor);
}

} // namespace

AgentBridgeListener::AgentBridgeListener(std::string path, Handler handler)
    : path_(std::move(path)), handler_(std::make_shared<const Handler>(std::move(handler))) {}

AgentBridgeListener::~AgentBridgeListener() { stop(); }

std::expected<void, AgentBridgeSocketError> AgentBridgeListener::start() {
    if (listening_) return {};
    if (auto made = makeFolders(parentFolder(path_)); !made) return made;
    const auto address = AgentBridgeSocket::address(path_);
    if (!address) return std::unexpected(address.error());
    // Clears a socket left by an earlier run (and takes the path from anyone listening there).
    unlink(path_.c_str());

    auto listening = std::make_shared<Listening>();
    listening->handler = handler_;
    listening->socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listening->socket < 0) return std::unexpected(AgentBridgeSocketError::ioFromErrno(errno));
    struct stat bound {};
    if (bind(listening->socket, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0 ||
        chmod(path_.c_str(), 0600) < 0 || stat(path_.c_str(), &bound) < 0 ||
        listen(listening->socket, AgentBridgeSocket::listenBacklog) < 0) {
        const auto error = AgentBridgeSocketError::ioFromErrno(errno);
        close(listening->socket);
        listening->socket = -1;
        unlink(path_.c_str());
        return std::unexpected(error);
    }
    listening->device = bound.st_dev;
    listening->inode = bound.st_ino;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) < 0) {
        const auto error = AgentBridgeSocketError::ioFromErrno(errno);
        unlink(path_.c_str());
        return std::unexpected(error);
    }
    listening->wakeRead = wake[0];
    listening->wakeWrite = wake[1];
    fcntl(listening->socket, F_SETFL, fcntl(listening->socket, F_GETFL) | O_NONBLOCK);

    listening_ = listening;
    ExitCleanup::shared().add(this, path_, bound.st_dev, bound.st_ino);
    acceptThread_ = std::thread([listening] { acceptLoop(listening); });
    return {};
}

void AgentBridgeListener::stop() {
    if (!listening_) return;
    const char byte = 0;
    (void)!write(listening_->wakeWrite, &byte, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    ExitCleanup::shared().remove(this);
    unlinkIfSame(path_, listening_->device, listening_->inode);
    listening_.reset();
}

void AgentBridgeListener::acceptLoop(const std::shared_ptr<Listening>& listening) {
    bool pausing = false;
    while (true) {
        pollfd descriptors[2] = {{listening->wakeRead, POLLIN, 0}, {listening->socket, POLLIN, 0}};
        if (poll(descriptors, pausing ? 1 : 2, pausing ? acceptPauseMilliseconds : -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (descriptors[0].revents != 0) return;
        pausing = false;
        if (descriptors[1].revents & POLLIN) pausing = !acceptPending(*listening);
    }
}

bool AgentBridgeListener::acceptPending(const Listening& listening) {
    while (true) {
        const int connection = accept4(listening.socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) < 0 || length != sizeof peer ||
            peer.uid != getuid()) {
            close(connection);
            continue;
        }
        if (listening.openConnections->load() >= maximumConnections) {
            refuse(connection);
            continue;
        }
        AgentBridgeSocket::configure(connection, AgentBridgeSocket::connectionTimeout);
        listening.openConnections->fetch_add(1);
        try {
            std::thread([connection, handler = listening.handler, openConnections = listening.openConnections] {
                serve(connection, handler);
                openConnections->fetch_sub(1);
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the same as too many connections.
            listening.openConnections->fetch_sub(1);
            refuse(connection);
        }
    }
}

} // namespace zentrope
