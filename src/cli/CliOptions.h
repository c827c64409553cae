#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace twinlace::cli {

struct TCombineRequest {
    std::filesystem::path left;
    std::filesystem::path right;
    std::filesystem::path output;  // the window's default name when not given
    bool force = false;            // replace an existing output
    bool quiet = false;            // no progress and no summary
    bool metadata = true;          // carry LEFT's bext, iXML and LIST INFO
};
struct THelpRequest {};
struct TVersionRequest {};
struct TUsageError {
    std::string message;
};

using TCliRequest = std::variant<TCombineRequest, THelpRequest, TVersionRequest, TUsageError>;

TCliRequest ParseArguments(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace twinlace::cli
