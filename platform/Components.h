#pragma once
// The components a window hosts, as the handlers see them.

#include <string>

namespace platform {

// The embedded web browser.
class WebBrowser {
public:
    virtual ~WebBrowser() = default;
    // Starts loading the address and returns at once. An address without a scheme is
    // taken as an http address.
    virtual void Navigate(const std::string& address) = 0;
};

// The Internet transfer control: one synchronous request at a time.
class Inet {
public:
    virtual ~Inet() = default;
    // GET the address and wait for the whole response (or the request time-out). The body
    // is not kept (the result is empty); throws RuntimeError when the request cannot be
    // completed.
    virtual std::string OpenURL(const std::string& url) = 0;
    // The value of a header of the last response, found in any letter case, without the
    // white space around it; "" when the response has no such header.
    virtual std::string GetHeader(const std::string& name) = 0;
};

}  // namespace platform
