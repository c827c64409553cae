#pragma once

#include <stdexcept>
#include <string>

namespace twinlace {

// A file operation that failed; what() is the message shown to the user.
class TWaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace twinlace
