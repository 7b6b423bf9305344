// How many processors this process may use.
#pragma once

namespace zplat {

// The processors the calling thread may run on (its affinity: taskset, a container's cpuset),
// else those the system has online; at least 1.
int usableProcessors();

}  // namespace zplat
