#include "Processors.h"

#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

namespace twinlace::batch {

// The processors of the process's affinity mask; no cgroups on this system.
unsigned UsableProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace twinlace::batch
