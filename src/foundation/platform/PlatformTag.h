// The name of the platform this build runs on, as the version banners show it.
#pragma once

namespace zplat {

inline constexpr const char* platformTag = "Linux";

}  // namespace zplat
