// The Internet transfer control on libcurl against a scripted stand-in host on loopback,
// and the version check on it.

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/InetState.h"
#include "platform/qt/ComponentFactory.h"
#include "platform/qt/CurlInet.h"
#include "StandInHost.h"
#include "startup/VersionCheck.h"

namespace {

using platform::InetState;
using platform::qt::CurlInet;
using standin::Host;
using standin::Script;
using standin::response;

// The top-level domain .invalid is reserved and never resolves, so an answer to a request for this
// name can only have come through a proxy.
constexpr const char* kUnresolvable = "version.solvane.invalid";
const std::string kUnresolvableAddress = std::string("http://") + kUnresolvable + "/updata/ver.asp";

// libcurl's timers work in whole milliseconds and may fire a millisecond or so early.
constexpr double kTimerSlack = 0.02;

// Each call picks a new port, which is free at that moment but not reserved, so the address is
// meant to be used at once.
std::string refusedAddress() {
    return "http://127.0.0.1:" + std::to_string(standin::closedPort()) + "/updata/ver.asp";
}

// The peak of the whole process, in KiB on Linux. It never falls, so the difference of two
// readings shows only what went above the earlier peak.
long maxRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

InetState withTimeout(int seconds) {
    InetState s;
    s.requestTimeout = seconds;
    return s;
}

// The proxy settings of the environment are the system's Internet settings: each test
// starts without any and gets back what was there.
class CurlInetTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kProxyVariables) {
            // Only variables that are set get an entry, and an empty value counts as set, so
            // TearDown can give back both states as they were.
            if (const char* v = std::getenv(name)) saved_[name] = v;
            unsetenv(name);
        }
    }
    void TearDown() override {
        // All are cleared first: a variable that a test set and that was not there before has no
        // entry in saved_ and would otherwise reach the next test.
        for (const char* name : kProxyVariables) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    // libcurl reads several of these in either case, so clearing one spelling would not be enough.
    static constexpr const char* kProxyVariables[] = {
        "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
        "ALL_PROXY", "no_proxy", "NO_PROXY"};
    std::map<std::string, std::string> saved_;
};

enum class Target { StandIn, RefusedPort, UnresolvableName };

// One row of the table: what the host does and what the control must make of it. An empty header
// and no header differ: with "" the request must complete and the read finds nothing, with nullopt
// OpenURL must throw. GetHeader gives "" in both, so the error alone tells them apart.
struct HostCase {
    std::string what;
    Script script;
    std::optional<std::string> header;   // what GetHeader("version") gives; none: the request fails
    Target target = Target::StandIn;
    int timeout = 10;                     // the stored state's request time-out, seconds
    double atLeast = 0, below = 5;        // seconds the request takes
};

// With an empty filler the host writes the response once and then ends its side of the connection.
Script answer(const std::string& statusLine, const std::vector<std::string>& headers) {
    return Script{response(statusLine, headers), "", 0, false, false};
}
// For answers that response cannot build, such as a broken status line or a wrong length; nothing
// is added to the bytes, not even a Content-Length.
Script raw(const std::string& bytes) { return Script{bytes, "", 0, false, false}; }

HostCase reads(std::string what, Script script, std::string header) {
    return HostCase{std::move(what), std::move(script), std::move(header)};
}
// The script may well contain a version line; the row states that it must not be readable once the
// request has failed.
HostCase fails(std::string what, Script script) {
    return HostCase{std::move(what), std::move(script), std::nullopt};
}

Script ok(const std::vector<std::string>& headers) { return answer("HTTP/1.1 200 OK", headers); }

// A case whose request takes its time: the stored time-out and the seconds it may take.
HostCase timed(HostCase c, int timeout, double atLeast, double below) {
    c.timeout = timeout;
    c.atLeast = atLeast;
    c.below = below;
    return c;
}
HostCase at(HostCase c, Target target) {
    c.target = target;
    return timed(std::move(c), 10, 0, 3);   // fails at once, long before the time-out
}

std::vector<HostCase> hostCases() {
    // 300 MiB, or 314572800 bytes, far more than the 64 MiB of growth the test allows, so a
    // control that kept the body in memory would be noticed.
    const std::uint64_t huge = 300ull << 20;
    // Put together by hand because response would need the whole body as a string. The length must
    // equal the row's fillerBytes: with fewer bytes sent, the body would count as cut off and the
    // request would fail.
    const std::string hugeHead = "HTTP/1.1 200 OK\r\nversion: 3.5\r\nContent-Length: " +
                                 std::to_string(huge) + "\r\n\r\n";
    // A value counts under any status tried here, 404 and 500 included, but only from the header
    // section of the final response: neither the 100 Continue block nor the trailers supply one.
    // Spaces and tabs around it go and the rest stays byte for byte, so 3.40 is not 3.4. In
    // several failing rows the version line arrives intact before the answer breaks off or runs
    // on, and it must be dropped all the same.
    return {
        reads("the built-in version", ok({"version: 3.4"}), "3.4"),
        reads("white space around it", ok({"version:  \t 3.4 \t "}), "3.4"),
        reads("no blank after the colon", ok({"version:3.4"}), "3.4"),
        reads("no header", ok({"Server: stand-in"}), ""),
        reads("empty value", ok({"version:"}), ""),
        reads("blank value", ok({"version:   \t"}), ""),
        reads("3.5", ok({"version: 3.5"}), "3.5"),
        reads("3.3", ok({"version: 3.3"}), "3.3"),
        reads("3.40", ok({"version: 3.40"}), "3.40"),
        reads("3.4.0", ok({"version: 3.4.0"}), "3.4.0"),
        reads("V3.4", ok({"version: V3.4"}), "V3.4"),
        reads("name as VERSION", ok({"VERSION: 3.4"}), "3.4"),
        reads("name as VeRsIoN", ok({"VeRsIoN: 3.5"}), "3.5"),
        reads("longer names do not count", ok({"version-x: 3.5", "x-version: 3.5"}), ""),
        reads("status 404", answer("HTTP/1.1 404 Not Found", {"version: 3.5"}), "3.5"),
        reads("status 500", answer("HTTP/1.1 500 Internal Server Error", {"version: 3.5"}), "3.5"),
        reads("HTTP/1.0, body to the close", raw("HTTP/1.0 200 OK\r\nversion: 3.5\r\n\r\nbody"),
              "3.5"),
        reads("two lines: the first counts", ok({"version: 3.4", "version: 3.5"}), "3.4"),
        reads("two lines the other way round", ok({"Version: 3.5", "version: 3.4"}), "3.5"),
        reads("redirect not followed",
              answer("HTTP/1.1 302 Found", {"Location: /updata/elsewhere.asp", "version: 3.4"}),
              "3.4"),
        reads("a 1xx answer's headers do not count",
              raw("HTTP/1.1 100 Continue\r\nversion: 3.5\r\n\r\n" +
                  response("HTTP/1.1 200 OK", {"version: 3.4"})),
              "3.4"),
        reads("trailers do not count",
              raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: version\r\n\r\n"
                  "2\r\nok\r\n0\r\nversion: 3.5\r\n\r\n"),
              ""),
        reads("bytes outside ASCII kept, not trimmed", ok({"version: 3.4\xE3\x80\x80"}),
              "3.4\xE3\x80\x80"),
        reads("bytes outside ASCII only", ok({"version: \xB0\xE6\xB1\xBE"}), "\xB0\xE6\xB1\xBE"),
        fails("malformed status line", raw("VERSION 3.5\r\nversion: 3.5\r\n\r\n")),
        fails("status line without a code", raw("HTTP/1.1 OK\r\nversion: 3.5\r\n\r\n")),
        fails("an answer without a head (HTTP/0.9)", raw("3.5")),
        fails("a NUL in a header", raw(std::string("HTTP/1.1 200 OK\r\nversion: 3.5") + '\0' +
                                       "x\r\nContent-Length: 0\r\n\r\n")),
        fails("closed before answering", raw("")),
        fails("closed inside the body",
              raw("HTTP/1.1 200 OK\r\nversion: 3.5\r\nContent-Length: 1000\r\n\r\nshort")),
        at(fails("connection refused", Script{}), Target::RefusedPort),
        at(fails("host name that cannot be resolved", Script{}), Target::UnresolvableName),
        timed(fails("accepts and never answers", Script{"", "", 0, false, true}), 2, 2, 6),
        timed(fails("a body that never ends",
                    Script{"HTTP/1.1 200 OK\r\nversion: 3.5\r\n\r\n", "0123456789abcdef", 0, true,
                           false}),
              2, 2, 6),
        // Ends by the bound on the header section, long before the time-out.
        timed(fails("a header section that never ends",
                    Script{"HTTP/1.1 200 OK\r\nversion: 3.5\r\n",
                           "X-Filler: 0123456789abcdef\r\n", 0, true, false}),
              30, 0, 5),
        timed(reads("a body of 300 MiB", Script{hugeHead, "0123456789abcdef", huge, false, false},
                    "3.5"),
              60, 0, 30),
    };
}

// Where a case's request goes: a stand-in host of its own (kept while the case runs), a
// port nothing listens on, or a name that cannot be resolved.
struct Served {
    std::unique_ptr<Host> host;
    std::string address;
};
Served serve(const Script& script, Target target) {
    switch (target) {
    case Target::RefusedPort: return {nullptr, refusedAddress()};
    case Target::UnresolvableName: return {nullptr, kUnresolvableAddress};
    case Target::StandIn: break;
    }
    // On the heap because a Host can be neither copied nor moved, and its thread goes on using the
    // object where it was made.
    auto host = std::make_unique<Host>(script);
    // Taken before the return gives host away: a braced list is evaluated from left to right, so
    // calling host->address() inside it would go through a pointer already emptied.
    std::string address = host->address();
    return {std::move(host), std::move(address)};
}

// The request and the version check's two reads, as the check makes them, on the control
// itself: whether the request completes, what each read gives, how long the request takes
// and what memory it costs.
TEST_F(CurlInetTest, RequestAndHeaderReadsAgainstTheHost) {
    for (const HostCase& c : hostCases()) {
        SCOPED_TRACE(c.what);
        const Served served = serve(c.script, c.target);
        // Read once the host is up, so its start is not counted. The host shares this process,
        // however, so the memory it uses while answering does count.
        const long rssBefore = maxRssKiB();
        // A new control for each row, so no header can be left over from the row before.
        CurlInet curl(withTimeout(c.timeout));

        const auto t0 = std::chrono::steady_clock::now();
        std::optional<std::string> error;
        try {
            // If OpenURL throws, the comparison is skipped and the catch keeps the message;
            // another type of exception would fail the test.
            EXPECT_EQ(curl.OpenURL(served.address), "") << "the body is dropped";
        } catch (const platform::RuntimeError& e) {
            error = e.what();
        }
        // Measured before the header reads, so that it covers the request alone.
        const double took = secondsSince(t0);

        // Both sides say whether the request completed. The row "no header" expects "", which is a
        // value, so an error there fails the test although GetHeader would give the same "".
        EXPECT_EQ(!error, c.header.has_value()) << error.value_or("answered");
        // A failed request leaves no response, so no header.
        EXPECT_EQ(curl.GetHeader("version"), c.header.value_or(""));
        // The version check reads the header twice, so the first read must not use the value up.
        EXPECT_EQ(curl.GetHeader("version"), c.header.value_or("")) << "the second read";
        // For a time-out of 2 s this accepts 1.98 s and more.
        EXPECT_GE(took, c.atLeast - kTimerSlack);
        EXPECT_LT(took, c.below);
        // The limit is 65536 KiB, that is 64 MiB, for the peak and not for what is still held at
        // the end.
        EXPECT_LT(maxRssKiB() - rssBefore, 64 * 1024) << "KiB more at the peak";
        if (served.host) {
            // The host records a request before it answers, so the count is exact even for the
            // rows where it stays silent or closes without a word. A retry after the early close
            // would show as 2.
            EXPECT_EQ(served.host->requests().size(), 1u) << "one request, no retry, no redirect";
        }
    }
}

// The version check on the control: what a header's value decides is the unit tests'
// business; here, that the check asks the control and decides on what it answers.
TEST_F(CurlInetTest, VersionCheckOnTheControl) {
    // The handOff column is what newVersionNamed must return; startup::handOff itself is not
    // called, so nothing is started or ended. The row "a request that fails" has 3.5 in its bytes
    // and still expects false, while 3.5 under status 404 expects true.
    const struct {
        const char* what;
        Script script;
        Target target;
        bool handOff;
    } cases[] = {
        {"the built-in version", ok({"version: 3.4"}), Target::StandIn, false},
        {"no header", ok({"Server: stand-in"}), Target::StandIn, false},
        {"a new version", ok({"version: 3.5"}), Target::StandIn, true},
        {"a new version under an error status", answer("HTTP/1.1 404 Not Found", {"version: 3.5"}),
         Target::StandIn, true},
        {"the name in capitals", ok({"VERSION: 3.5"}), Target::StandIn, true},
        {"a request that fails", raw("VERSION 3.5\r\nversion: 3.5\r\n\r\n"), Target::StandIn, false},
        {"connection refused", Script{}, Target::RefusedPort, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Served served = serve(c.script, c.target);
        CurlInet curl(withTimeout(10));
        EXPECT_EQ(startup::newVersionNamed(curl, served.address), c.handOff);
        if (served.host) {
            EXPECT_EQ(served.host->requests().size(), 1u);
        }
    }
}

TEST_F(CurlInetTest, SendsOnePlainGetWithoutCredentialsOrCaching) {
    Host host(answer("HTTP/1.1 200 OK", {"version: 3.4"}));
    CurlInet inet(withTimeout(10));
    EXPECT_EQ(inet.OpenURL(host.address()), "") << "the body is dropped";
    // A copy made under the host's mutex, so the reference to its first element below stays valid
    // whatever the host does next.
    const auto requests = host.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests[0];
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // how the head begins.
    EXPECT_EQ(head.rfind("GET /updata/ver.asp HTTP/1.1\r\n", 0), 0u) << head;
    const std::string lines[] = {"Host: 127.0.0.1:" + std::to_string(host.port()),
                                 "User-Agent: Solvane-TV/8.8.47", "Cache-Control: no-cache",
                                 "Pragma: no-cache"};
    // The line ends on both sides make it a match of the whole line: a Host line for port 4000 is
    // not found in one for port 40001.
    for (const std::string& line : lines)
        EXPECT_NE(head.find("\r\n" + line + "\r\n"), std::string::npos) << line << " in\n" << head;
    // Bare fragments, looked for anywhere in the head: "Proxy-" rules out each header whose name
    // begins so, whatever follows.
    for (const char* absent : {"Authorization", "Cookie", "Accept-Encoding", "Proxy-", "Range"})
        EXPECT_EQ(head.find(absent), std::string::npos) << absent << " in\n" << head;
}

TEST_F(CurlInetTest, HeadersAreThoseOfTheLastResponseOnly) {
    Host named(answer("HTTP/1.1 200 OK", {"version: 3.5"}));
    Host plain(answer("HTTP/1.1 200 OK", {"Server: stand-in"}));
    // The same control serves all the requests below, since what one response leaves behind for
    // the next is the point of the test.
    CurlInet inet(withTimeout(10));
    EXPECT_EQ(inet.GetHeader("version"), "") << "before any request";
    inet.OpenURL(named.address());
    EXPECT_EQ(inet.GetHeader("version"), "3.5");
    // A header the response did not have reads as empty and raises no error.
    EXPECT_EQ(inet.GetHeader("Server"), "");
    inet.OpenURL(plain.address());
    EXPECT_EQ(inet.GetHeader("version"), "") << "nothing left over from the one before";
    EXPECT_EQ(inet.GetHeader("server"), "stand-in");
    // Loads a version again, so that the empty read after the refused request shows that the
    // failure cleared it and not that there was nothing to clear.
    inet.OpenURL(named.address());
    EXPECT_THROW(inet.OpenURL(refusedAddress()), platform::RuntimeError);
    EXPECT_EQ(inet.GetHeader("version"), "") << "a failed request leaves no response";

    // A response cut off inside its body had its headers, but it never arrived whole.
    Host cutOff(raw("HTTP/1.1 200 OK\r\nversion: 3.6\r\nContent-Length: 1000\r\n\r\nshort"));
    // The head promises 1000 bytes and 5 arrive before the host ends its side, so the failure
    // comes after the version line has been received.
    EXPECT_THROW(inet.OpenURL(cutOff.address()), platform::RuntimeError);
    EXPECT_EQ(inet.GetHeader("version"), "") << "a response cut off counts as none";
}

TEST_F(CurlInetTest, TimeOutIsAnErrorOfItsOwn) {
    // A host that stays silent must raise 35761 and a refused connection 35750, so a caller can
    // tell the two apart by number() without reading the message.
    const struct {
        const char* what;
        Script script;
        Target target;
        int number;
    } cases[] = {
        {"no answer within the time-out", Script{"", "", 0, false, true}, Target::StandIn, 35761},
        {"any other failure", Script{}, Target::RefusedPort, 35750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Served served = serve(c.script, c.target);
        // The silent row always waits out the full time-out, so the shortest whole second is used.
        CurlInet inet(withTimeout(1));
        try {
            inet.OpenURL(served.address);
            // Unlike FAIL, this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "answered";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
}

// The access types of the stored state and the environment's proxy settings.
TEST_F(CurlInetTest, ProxyFromTheEnvironmentOrTheStoredState) {
    // Each row runs with two hosts, and the version read tells which one answered: 3.5 is the
    // proxy, 3.3 the host itself. Where toUnresolvable is set, a direct request could not succeed
    // at all.
    struct Case {
        const char* what;
        std::int16_t accessType;
        bool envProxy;        // http_proxy names the stand-in proxy
        const char* noProxy;  // nullptr: no no_proxy
        bool namedProxy;      // the stored state names the stand-in proxy
        bool toUnresolvable;  // the address names a host only the proxy can reach
        bool viaProxy;
    };
    const Case cases[] = {
        {"system settings: the environment's proxy", InetState::kUseDefault, true, nullptr,
         false, true, true},
        {"system settings: no_proxy exempts the host", InetState::kUseDefault, true, "127.0.0.1",
         false, false, false},
        {"system settings without a proxy", InetState::kUseDefault, false, nullptr, false, false,
         false},
        {"direct ignores the environment", InetState::kDirect, true, nullptr, false, false, false},
        {"named proxy from the stored state", InetState::kNamedProxy, false, nullptr, true, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host proxy(answer("HTTP/1.1 200 OK", {"version: 3.5"}));
        Host host(answer("HTTP/1.1 200 OK", {"version: 3.3"}));
        const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.port());
        // SetUp runs once for the whole test and not for each row, so the settings of the row
        // before must be cleared here. In the fourth row http_proxy is set again on purpose, to
        // show that direct access passes it by.
        unsetenv("http_proxy");
        unsetenv("no_proxy");
        if (c.envProxy) setenv("http_proxy", proxyAddress.c_str(), 1);
        if (c.noProxy) setenv("no_proxy", c.noProxy, 1);
        InetState state = withTimeout(10);
        state.accessType = c.accessType;
        if (c.namedProxy) state.proxy = proxyAddress;
        // Made after the environment is ready, so the row holds whether the control looks at the
        // variables now or at the request.
        CurlInet inet(state);

        const std::string address = c.toUnresolvable ? kUnresolvableAddress : host.address();
        inet.OpenURL(address);
        EXPECT_EQ(inet.GetHeader("version"), c.viaProxy ? "3.5" : "3.3");
        const auto& asked = c.viaProxy ? proxy : host;
        ASSERT_EQ(asked.requests().size(), 1u);
        // A proxy is asked for the whole address, a host for its path.
        const std::string requestLine =
            "GET " + (c.viaProxy ? address : std::string("/updata/ver.asp")) + " HTTP/1.1\r\n";
        EXPECT_EQ(asked.requests()[0].rfind(requestLine, 0), 0u) << asked.requests()[0];
        // Shows that the other host was not even tried, which the version alone would not tell.
        EXPECT_TRUE((c.viaProxy ? host : proxy).requests().empty());
    }
}

TEST_F(CurlInetTest, AProxyThatAsksForALoginAnswersForItself) {
    Host proxy(answer("HTTP/1.1 407 Proxy Authentication Required",
                      {"Proxy-Authenticate: Basic realm=\"proxy\""}));
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
    CurlInet curl(withTimeout(10));
    // The name cannot be resolved, so the proxy's 407 is all there is to read. It carries no
    // version header, so the check gives false.
    EXPECT_FALSE(startup::newVersionNamed(curl, kUnresolvableAddress));
    ASSERT_EQ(proxy.requests().size(), 1u) << "no second try with a login";
    EXPECT_EQ(proxy.requests()[0].find("Proxy-Authorization"), std::string::npos);
}

// Gives the makeInet tests a suite name of their own and keeps the clean proxy environment.
class MakeInet : public CurlInetTest {};

TEST_F(MakeInet, FromTheStoredStateOrNotAtAll) {
    EXPECT_NE(platform::qt::makeInet(startup::inet1StoredState()), nullptr);
    std::vector<std::uint8_t> broken = startup::inet1StoredState();
    // Spoils one byte of the class tag, as the message tested below confirms. The vector is a
    // copy, so the stored state that other tests use stays whole.
    broken[16] = 0;
    try {
        platform::qt::makeInet(broken);
        FAIL() << "made from a broken state";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::kErrInvalidFormat);
        EXPECT_NE(std::string(e.what()).find("class tag"), std::string::npos) << e.what();
    }
}

TEST_F(MakeInet, TakesTheTimeOutFromTheStoredState) {
    Host silent(Script{"", "", 0, false, true});
    // The time-out travels as bytes here: serialise writes it and makeInet reads it back, so the
    // timing below fails if either side loses it.
    auto inet = platform::qt::makeInet(withTimeout(1).serialise());
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(inet->OpenURL(silent.address()), platform::RuntimeError);
    const double took = secondsSince(t0);
    EXPECT_GE(took, 1.0 - kTimerSlack);
    EXPECT_LT(took, 4.0);
}

}  // namespace
