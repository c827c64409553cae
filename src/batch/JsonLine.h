#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace twinlace::batch {

// `text` as a JSON string, quoted, valid for every strict parser: UTF-8 as it
// is, and each byte that is not part of UTF-8 (a POSIX name may hold one) as
// U+FFFD. Path and Paths carry such a name exactly too, as base64 of its
// bytes in a sibling member named after it with "_base64".
std::string JsonString(std::string_view text);

// One JSON object, written on one line, its members in the order added.
class TJsonObject {
public:
    TJsonObject& Text(std::string_view key, std::string_view value);
    TJsonObject& Path(std::string_view key, const std::filesystem::path& value);
    TJsonObject& Paths(std::string_view key, const std::vector<std::filesystem::path>& values);
    TJsonObject& Texts(std::string_view key, const std::vector<std::string>& values);
    TJsonObject& Whole(std::string_view key, std::int64_t value);
    TJsonObject& Seconds(std::string_view key, double value);  // to the millisecond
    TJsonObject& Flag(std::string_view key, bool value);
    // An object or array already written as JSON.
    TJsonObject& Raw(std::string_view key, std::string_view json);

    std::string Line() const { return "{" + members_ + "}"; }

private:
    TJsonObject& Member(std::string_view key, std::string_view json);
    std::string members_;
};

// An array of objects, each as its Line().
std::string JsonArray(const std::vector<TJsonObject>& objects);

}  // namespace twinlace::batch
