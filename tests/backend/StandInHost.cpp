/*
 * Plays a script's raw bytes to one loopback client at a time. The constructor listens before it
 * starts the thread, so a client can connect as soon as the object exists. On the thread, run
 * accepts a connection and serve reads the head, records it, writes the script's bytes and waits
 * for the client to close. Waits are short polls, so the stop flag set by the destructor ends them
 * soon; the request list, which tests read from their own thread, is under the mutex.
 */
#include "StandInHost.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace standin {
namespace {

constexpr int kPollMs = 20;               // how often a waiting loop looks at the stop flag
// Checked before each read, so a head can end up to 4095 bytes above this.
constexpr std::size_t kMaxHead = 64 * 1024;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 lets the system choose, so the number has to be asked of the socket
// afterwards.
std::uint16_t boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("getsockname failed");
    return ntohs(a.sin_port);
}

}  // namespace

std::string response(const std::string& statusLine, const std::vector<std::string>& headers,
                     const std::string& body) {
    std::string r = statusLine + "\r\n";
    for (const auto& h : headers) r += h + "\r\n";
    r += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return r;
}

Host::Host(Script script) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    const sockaddr_in a = loopback(0);
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 8) != 0) {
        // The destructor does not run when the constructor throws, so the listener is closed here.
        close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = boundPort(listener_);
    thread_ = std::thread([this] { run(); });
}

Host::~Host() {
    stop_ = true;
    thread_.join();
    // Only after the join: run may still be polling this descriptor until then.
    close(listener_);
}

std::string Host::address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> Host::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void Host::run() {
    while (!stop_) {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        // Non-blocking, so a read or write after a false wake-up gives EAGAIN instead of hanging
        // past the stop flag.
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        serve(fd);
        close(fd);
    }
}

void Host::serve(int fd) {
    std::string head;
    if (!readHead(fd, head)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Recorded before a byte is written, so a client that has its answer also finds its
        // request in requests().
        requests_.push_back(head);
    }
    if (script_.silent) return waitForClose(fd);
    if (!writeAll(fd, script_.head.data(), script_.head.size())) return;
    if (!script_.filler.empty()) {
        // Whole fillers only, so that repeats join cleanly: 28 bytes of filler give 2341 copies,
        // 65548 bytes.
        std::string chunk;   // the filler repeated up to about 64 KiB, written at once
        while (chunk.size() < 64 * 1024) chunk += script_.filler;
        std::uint64_t left = script_.fillerBytes;
        while (!stop_ && (script_.endless || left > 0)) {
            std::size_t n = chunk.size();
            if (!script_.endless && left < n) n = static_cast<std::size_t>(left);
            if (!writeAll(fd, chunk.data(), n)) return;
            if (!script_.endless) left -= n;
        }
    }
    // Ends the answer for the client but keeps reading; closing at once with unread input could
    // reset the connection and lose bytes still on their way.
    shutdown(fd, SHUT_WR);
    waitForClose(fd);
}

bool Host::readHead(int fd, std::string& head) {
    char buf[4096];
    while (!stop_ && head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxHead) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;
        }
        head.append(buf, static_cast<std::size_t>(n));
    }
    // A head that reached kMaxHead without its blank line still counts as read.
    return !stop_;
}

bool Host::writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        if (stop_) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP)) return false;
        // Without MSG_NOSIGNAL a client that has left would end the whole test process by SIGPIPE.
        const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return false;   // the client has gone
        }
        data += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return true;
}

void Host::waitForClose(int fd) {
    char buf[4096];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

std::uint16_t closedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback(0);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("cannot bind on 127.0.0.1");
    const std::uint16_t port = boundPort(fd);
    close(fd);   // bound but never listening: nothing answers there
    return port;
}

}  // namespace standin
