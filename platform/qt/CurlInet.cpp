/*
 * Fetches an address for its response headers alone. OpenURL runs a GET on the one libcurl handle,
 * throws the body away and returns an empty text; GetHeader then reads fields from that same
 * handle, so it must come after a successful OpenURL. haveResponse_ links the two. The HTTP status
 * is not examined: a 404 answer counts as a response like any other.
 */
#include "platform/qt/CurlInet.h"

#include "platform/Errors.h"
#include "platform/qt/ComponentFactory.h"

namespace platform::qt {
namespace {

// The control's error numbers.
constexpr int kErrRequestTimedOut = 35761;
constexpr int kErrRequestFailed = 35750;

// libcurl takes any other return value as a write error, so the whole piece is reported as
// consumed. With no write function set, the body would go to standard output.
std::size_t discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }

// The field value without the white space around it: HTTP's blanks and tabs, and the
// line's CR, which libcurl leaves in the value of an empty field ("version:" gives "\r").
std::string trimmed(const char* value) {
    static constexpr const char* kAround = " \t\r\n";
    const std::string v(value);
    const auto first = v.find_first_not_of(kAround);
    // Nothing but white space gives an empty text. For " 8.8 \r", first is 1 and last is 3, which
    // leaves "8.8".
    if (first == std::string::npos) return {};
    const auto last = v.find_last_not_of(kAround);
    return v.substr(first, last - first + 1);
}

void initLibcurl() {
    // Runs once for the process. The result is kept, so after a failure each later control throws
    // as well.
    static const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (rc != CURLE_OK)
        throw RuntimeError(kErrComponent, std::string("libcurl: ") + curl_easy_strerror(rc));
}

}  // namespace

CurlInet::CurlInet(const InetState& state) : state_(state) {
    initLibcurl();
    easy_.reset(curl_easy_init());
    if (!easy_) throw RuntimeError(kErrComponent, "libcurl: no easy handle");
    curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
    // Owned before the second append, which returns null on failure but leaves the first entry in
    // place; the list is then still freed when the constructor throws. On success the head stays
    // the same, so no second reset is needed.
    if (list) requestHeaders_.reset(list);
    if (!list || !curl_slist_append(list, "Pragma: no-cache"))
        throw RuntimeError(kErrComponent, "libcurl: out of memory");
}

CurlInet::~CurlInet() = default;

// Adds up the header bytes of one OpenURL call, the status line included. libcurl calls it as a
// plain function, so the object arrives through CURLOPT_HEADERDATA.
std::size_t CurlInet::onHeader(char*, std::size_t size, std::size_t n, void* self) {
    auto* inet = static_cast<CurlInet*>(self);
    inet->headerBytes_ += size * n;
    if (inet->headerBytes_ > kMaxHeaderBytes) return 0;   // fails the request
    return size * n;
}

std::string CurlInet::OpenURL(const std::string& url) {
    // Cleared first, so that after a failed request GetHeader does not answer from an earlier one.
    haveResponse_ = false;
    headerBytes_ = 0;
    error_[0] = '\0';
    CURL* h = easy_.get();
    if (curl_easy_setopt(h, CURLOPT_URL, url.c_str()) != CURLE_OK)
        throw RuntimeError(kErrRequestFailed, "request failed: the address cannot be set");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is itself the response: GetHeader sees its fields, not those of the target.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, requestHeaders_.get());
    curl_easy_setopt(h, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    // libcurl wants milliseconds: a requestTimeout of 30 becomes 30000, and 0 means no limit.
    if (curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 1000L * state_.requestTimeout) != CURLE_OK)
        throw RuntimeError(kErrRequestFailed, "request failed: the time-out cannot be set");
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlInet::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    switch (state_.accessType) {
    case InetState::kUseDefault:
        break;   // no proxy set here: libcurl takes http_proxy / no_proxy from the environment
    case InetState::kDirect:
        // An empty string is not the same as leaving the option out: it also overrides the proxy
        // variables in the environment.
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        break;
    case InetState::kNamedProxy:
        curl_easy_setopt(h, CURLOPT_PROXY, state_.proxy.c_str());
        break;
    }

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // The buffer holds the more precise text; it stays empty when libcurl has nothing beyond
        // the code.
        const std::string detail = error_[0] ? error_ : curl_easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT)
            throw RuntimeError(kErrRequestTimedOut, "request timed out: " + detail);
        throw RuntimeError(kErrRequestFailed, "request failed: " + detail);
    }
    haveResponse_ = true;
    return {};
}

std::string CurlInet::GetHeader(const std::string& name) {
    if (!haveResponse_) return {};
    curl_header* header = nullptr;
    const CURLHcode rc =
        curl_easy_header(easy_.get(), name.c_str(), 0, CURLH_HEADER, -1, &header);
    switch (rc) {
    case CURLHE_OK:
        return trimmed(header->value);
    case CURLHE_MISSING:
    case CURLHE_NOHEADERS:
    case CURLHE_NOREQUEST:
        // A missing field is no error, so the caller cannot tell it from a field with an empty
        // value.
        return {};
    default:
        throw RuntimeError(kErrRequestFailed,
                           "header \"" + name + "\" cannot be read (" + std::to_string(rc) + ")");
    }
}

// A broken state throws in parse, before any libcurl handle is made.
std::unique_ptr<Inet> makeInet(const std::vector<std::uint8_t>& state) {
    return std::make_unique<CurlInet>(InetState::parse(state));
}

}  // namespace platform::qt
