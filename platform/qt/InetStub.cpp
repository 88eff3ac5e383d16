/*
 * Fills the Inet interface without any network access: OpenURL throws error 35761, GetHeader
 * returns an empty text, and makeInet ignores the stored state.
 */
#include "platform/Errors.h"
#include "platform/qt/ComponentFactory.h"

namespace platform::qt {
namespace {
class NoInet final : public Inet {
public:
    std::string OpenURL(const std::string&) override { throw RuntimeError(35761, "未实现"); }
    std::string GetHeader(const std::string&) override { return {}; }
};
}  // namespace

std::unique_ptr<Inet> makeInet(const std::vector<std::uint8_t>&) {
    return std::make_unique<NoInet>();
}
}  // namespace platform::qt
