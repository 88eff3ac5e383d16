#pragma once
// The service's hosts, built into the program.

namespace hosts {

inline constexpr const char* kWebHost = SOLVANE_WEB_HOST;
inline constexpr const char* kForumHost = SOLVANE_FORUM_HOST;

}  // namespace hosts
