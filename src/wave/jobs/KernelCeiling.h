#pragma once

#include <cstdlib>
#include <string_view>

namespace twinlace {

// The best processor kernels the program may use, as an older processor
// would limit it: TWINLACE_KERNELS=portable, ssse3 or avx2 in the
// environment (unset or anything else: every kernel the processor has). The
// fuzzers and the tests run each family's lesser kernels through it.
enum class TKernelCeiling { Portable, Ssse3, Avx2, All };

inline TKernelCeiling KernelCeiling() {
    const char* named = std::getenv("TWINLACE_KERNELS");
    const std::string_view text = named != nullptr ? named : "";
    if (text == "portable") return TKernelCeiling::Portable;
    if (text == "ssse3") return TKernelCeiling::Ssse3;
    if (text == "avx2") return TKernelCeiling::Avx2;
    return TKernelCeiling::All;
}

}  // namespace twinlace
