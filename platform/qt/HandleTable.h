#pragma once
// Handles for things the windowing system gives no number of its own (icons).

#include <cstdint>
#include <map>

#include <QIcon>

namespace platform::qt {

class HandleTable final {
public:
    // A handle for the icon, the same each time for the same icon.
    std::int32_t iconHandle(const QIcon& icon);
    // The icon of a handle; a null icon for an unknown handle.
    QIcon icon(std::int32_t handle) const;

private:
    std::map<std::int32_t, QIcon> icons_;
    std::int32_t next_ = 0x1a0001;
};

}  // namespace platform::qt
