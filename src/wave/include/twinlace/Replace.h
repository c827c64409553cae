#pragma once

namespace twinlace {

// Whether a run's commit may replace a file at an output's name. The caller
// decides: the user's leave (a save dialog's yes, --force), or none.
enum class TReplace { Never, Allowed };
inline TReplace ReplaceIf(bool allowed) {
    return allowed ? TReplace::Allowed : TReplace::Never;
}

}  // namespace twinlace
