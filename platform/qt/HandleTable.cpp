/*
 * Numbers icons by QIcon's cacheKey and keeps a copy under each number, so a handle stays valid
 * for as long as the table lives.
 */
#include "platform/qt/HandleTable.h"

namespace platform::qt {

std::int32_t HandleTable::iconHandle(const QIcon& icon) {
    for (const auto& [handle, known] : icons_)
        if (known.cacheKey() == icon.cacheKey()) return handle;
    const std::int32_t handle = next_;
    // Starting from 0x1a0001 in steps of 2, handles stay odd: 0x1a0003 comes next.
    next_ += 2;
    icons_[handle] = icon;
    return handle;
}

QIcon HandleTable::icon(std::int32_t handle) const {
    auto it = icons_.find(handle);
    return it == icons_.end() ? QIcon() : it->second;
}

}  // namespace platform::qt
