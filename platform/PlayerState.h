#pragma once
// The media player component's persisted state, in the stream form a window's definition
// holds for it: a version, 23 properties as OLE Automation variants, then the control's
// extent.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PlayerState {
    // The properties in stored order, with the component's names.
    std::u16string URL;
    double rate = 1.0;
    std::int32_t balance = 0;
    double currentPosition = 0.0;
    std::u16string defaultFrame;
    std::int32_t playCount = 1;
    bool autoStart = true;
    std::int32_t currentMarker = 0;
    bool invokeURLs = true;
    std::u16string baseURL;
    std::int32_t volume = 50;
    bool mute = false;
    std::u16string uiMode = u"full";
    bool stretchToFit = false;
    bool windowlessVideo = false;
    bool enabled = true;
    bool enableContextMenu = true;
    bool fullScreen = false;
    std::u16string SAMIStyle;
    std::u16string SAMILang;
    std::u16string SAMIFilename;
    std::u16string captioningID;
    bool enableErrorDialogs = false;
    // The control's size in HIMETRIC (0.01 mm).
    std::uint32_t extentWidth = 0;
    std::uint32_t extentHeight = 0;

    // The stream form, all numbers little-endian: the version 0x300 (32 bits); each
    // property as its 16-bit variant type code and value: VT_BSTR (8) a 32-bit byte count
    // that includes the closing NUL, the UTF-16LE characters and a 16-bit NUL; VT_R8 (5)
    // an IEEE double; VT_I4 (3) 32 bits; VT_BOOL (11) 16 bits, -1 true, 0 false; then the
    // extent as two plain 32-bit numbers.
    std::vector<std::uint8_t> serialise() const;

    // Reads a block in the stream form. Throws RuntimeError (kErrInvalidFormat), naming
    // what is wrong and where, for another version, a property of an unexpected type, a
    // malformed value, a block that ends early or one with bytes after the extent.
    static PlayerState parse(const std::vector<std::uint8_t>& block);

    bool operator==(const PlayerState& o) const;
    bool operator!=(const PlayerState& o) const { return !(*this == o); }
};

inline constexpr std::uint32_t kPlayerStateVersion = 0x300;

}  // namespace platform
