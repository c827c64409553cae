#pragma once

#include "BatchMessages.h"
#include "BatchRequest.h"

#include <filesystem>
#include <string>
#include <string_view>

// The command line's own texts: those that name its options. A batch's are
// in BatchMessages.h, the core's in <twinlace/Messages.h>.
namespace twinlace::cli::words {

// An output that exists is replaced only when asked.
inline std::string ExistsUseForce(const std::filesystem::path& output) {
    return batch::words::Exists(output, batch::TBatchRequest{}.howToReplace);
}
// What settles a set whose files tell no layout.
inline constexpr std::string_view NameTheLayout = " - name the layout with --layout";

}  // namespace twinlace::cli::words
