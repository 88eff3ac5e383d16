#include "platform/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include <iconv.h>

namespace platform {
namespace {

// One iconv conversion, closed when it goes out of scope.
class Converter final {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in. Where a character cannot be converted (or is cut off at the
    // end), `replacement` is written and the character skipped: `skip(at, left)` tells
    // how many input bytes it has.
    template <class Skip>
    std::string run(std::string_view in, std::string_view replacement, Skip skip) {
        std::string out;
        std::vector<char> buffer(4 * in.size() + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t left = in.size();
        while (left > 0) {
            char* dst = buffer.data();
            std::size_t room = buffer.size();
            const std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ (not convertible) or EINVAL (cut off at the end).
            out.append(replacement);
            const std::size_t n = std::min(left, skip(src, left));
            src += n;
            left -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string toCodePage936(std::u16string_view text) {
    // The input goes to iconv as UTF-16LE bytes, whatever the machine's byte order.
    std::string in;
    in.reserve(text.size() * 2);
    for (char16_t c : text) {
        in.push_back(static_cast<char>(c & 0xFF));
        in.push_back(static_cast<char>(c >> 8));
    }
    Converter conv("CP936", "UTF-16LE");
    return conv.run(in, "?", [](const char* at, std::size_t left) -> std::size_t {
        if (left < 2) return left;
        const unsigned hi = static_cast<unsigned char>(at[1]);
        const bool pair = left >= 4 && hi >= 0xD8 && hi <= 0xDB &&
                          static_cast<unsigned char>(at[3]) >= 0xDC &&
                          static_cast<unsigned char>(at[3]) <= 0xDF;
        return pair ? 4 : 2;
    });
}

std::u16string fromCodePage936(std::string_view bytes) {
    Converter conv("UTF-16LE", "CP936");
    const std::string le = conv.run(bytes, std::string_view("?\0", 2),
                                    [](const char*, std::size_t) -> std::size_t { return 1; });
    std::u16string out;
    out.reserve(le.size() / 2);
    for (std::size_t i = 0; i + 1 < le.size(); i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(le[i]) |
                                            static_cast<unsigned char>(le[i + 1]) << 8));
    return out;
}

}  // namespace platform
