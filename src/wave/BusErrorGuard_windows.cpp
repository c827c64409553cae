#include "BusErrorGuard.h"

namespace twinlace {

// Files are read, never mapped, on this platform: nothing can fault.
bool TouchMappedGuarded(const std::function<void()>& touch) {
    touch();
    return true;
}

}  // namespace twinlace
