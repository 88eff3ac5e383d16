#pragma once
// A scripted stand-in for the service's web host on 127.0.0.1: it listens on a port of the
// system's choosing, reads each request's head and answers with raw bytes, exactly as the
// script gives them. One connection at a time, on a thread of its own.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

struct Script {
    std::string head;              // written first, as it stands
    std::string filler;            // then written again and again ...
    std::uint64_t fillerBytes = 0; // ... until this many bytes of it are out,
    bool endless = false;          // or until the client leaves
    bool silent = false;           // read the request, write nothing, keep the connection
};

// An answer with a status line, header lines (each without its CRLF) and a body.
std::string response(const std::string& statusLine, const std::vector<std::string>& headers,
                     const std::string& body = "ok");

class Host {
public:
    explicit Host(Script script);
    ~Host();   // closes every connection and stops the thread
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" + path.
    std::string address(const std::string& path = "/updata/ver.asp") const;
    // The heads of the requests received so far.
    std::vector<std::string> requests() const;

private:
    void run();
    void serve(int fd);
    bool readHead(int fd, std::string& head);
    bool writeAll(int fd, const char* data, std::size_t n);
    void waitForClose(int fd);

    Script script_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A loopback port on which nothing listens: a connection there is refused.
std::uint16_t closedPort();

}  // namespace standin
