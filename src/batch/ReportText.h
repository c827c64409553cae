#pragma once

#include <string>
#include <string_view>

namespace twinlace::batch {

// `text` as one line of a report: control characters, which a file name may
// hold, escaped as \n, \r, \t or \xHH; everything else as it is.
std::string OneLine(std::string_view text);

}  // namespace twinlace::batch
