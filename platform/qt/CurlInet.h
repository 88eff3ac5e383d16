#pragma once
// The Internet transfer control on libcurl: one synchronous request at a time on one easy
// handle, through the environment's proxy settings (http_proxy, no_proxy), which are the
// system's Internet settings on Linux.
//
// Choices where the control leaves them open:
// - Redirects are not followed: the response the address itself gives is the one whose
//   headers count.
// - User agent kUserAgent; no credentials of any kind (no .netrc, no cookies, no login to a
//   proxy: a proxy that asks for one answers the request itself, with its own headers).
// - No cache answers: the request asks every cache on the way for a fresh answer
//   (Cache-Control: no-cache, Pragma: no-cache); libcurl keeps no cache of its own.
// - The body is read to its end and dropped as it arrives, so a huge or endless body costs
//   no memory; OpenURL returns an empty text. The header section is bounded
//   (kMaxHeaderBytes): a host that sends more fails the request.
// - The request time-out bounds the whole request: name resolution, connection, headers
//   and body.
// - The answer must begin with an HTTP status line; anything else (an HTTP/0.9
//   answer, a malformed line) fails the request. The status code itself is not examined.
// - GetHeader reads the final response's header section (not 1xx answers, not a chunked
//   body's trailers). When a name occurs on more than one line, the first line counts. The
//   value is returned as the bytes arrived, without the white space around it; bytes
//   outside ASCII are kept as they are.

#include <cstddef>
#include <memory>
#include <string>

#include <curl/curl.h>

#include "platform/Components.h"
#include "platform/InetState.h"

namespace platform::qt {

class CurlInet final : public Inet {
public:
    static constexpr const char* kUserAgent = "Solvane-TV/8.8.47";
    static constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

    explicit CurlInet(const InetState& state);
    ~CurlInet() override;
    CurlInet(const CurlInet&) = delete;   // libcurl holds pointers into the object
    CurlInet& operator=(const CurlInet&) = delete;

    std::string OpenURL(const std::string& url) override;
    std::string GetHeader(const std::string& name) override;

private:
    static std::size_t onHeader(char* data, std::size_t size, std::size_t n, void* self);

    struct EasyCleanup { void operator()(CURL* h) const { curl_easy_cleanup(h); } };
    struct ListCleanup { void operator()(curl_slist* l) const { curl_slist_free_all(l); } };

    InetState state_;
    std::unique_ptr<CURL, EasyCleanup> easy_;
    std::unique_ptr<curl_slist, ListCleanup> requestHeaders_;
    bool haveResponse_ = false;       // the last OpenURL completed
    std::size_t headerBytes_ = 0;     // of the request running now
    char error_[CURL_ERROR_SIZE] = {};
};

}  // namespace platform::qt
