#pragma once

#include <functional>

namespace twinlace {

// Runs `touch`, which reads a mapped file. If another program shrinks that
// file meanwhile, the read past its new end raises a bus error; inside `touch`
// that error ends `touch` and gives false instead of ending the process.
// `touch` must own nothing that needs destroying.
bool TouchMappedGuarded(const std::function<void()>& touch);

}  // namespace twinlace
