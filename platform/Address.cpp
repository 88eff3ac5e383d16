/*
 * Picks the address to load by testing the text before the first colon, in lower case, against a
 * fixed list of schemes.
 */
#include "platform/Address.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

std::string browserAddress(const std::string& address) {
    static const std::array<const char*, 9> kSchemes = {
        "http", "https", "ftp", "file", "about", "data", "javascript", "mailto", "view-source"};
    const auto colon = address.find(':');
    if (colon != std::string::npos) {
        std::string scheme = address.substr(0, colon);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* known : kSchemes)
            if (scheme == known) return address;
    }
    return "http://" + address;
}

}  // namespace platform
