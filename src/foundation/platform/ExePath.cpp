/*
 * Finds the running program through the /proc/self/exe link and returns it as an internal path.
 */
#include "foundation/platform/ExePath.h"

#include <unistd.h>

#include "foundation/platform/FileSys.h"

namespace zplat {

std::string executablePath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // A result of 4095 bytes may be cut short, so it counts as unknown.
    if (n <= 0 || n >= ssize_t(sizeof buffer - 1))
        return std::string();
    return fromNativePath(std::string(buffer, size_t(n)));
}

}  // namespace zplat
