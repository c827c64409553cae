#pragma once

#include <atomic>
#include <stdexcept>
#include <string>

namespace twinlace {

// A file operation that failed; what() is the message shown to the user.
class TWaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read or seek that the system refused while probing a stream; what() is
// the system's reason. Functions that know the file's name report it as
// "Cannot read file <path>: <reason>".
class TReadError : public TWaveError {
public:
    using TWaveError::TWaveError;
};

// An input that changed between its plan and the end of its reading (still
// being copied, replaced, written over): what was read may be no file at all.
class TChangedWhileRead : public TWaveError {
public:
    using TWaveError::TWaveError;
};

// Another file took the output's name while combining, and replacing it was
// not allowed: that file is kept and nothing is written.
class TOutputTaken : public TWaveError {
public:
    using TWaveError::TWaveError;
};

// A run stopped at the user's request (a signal, a closed window): no
// failure of any file, so no TWaveError.
class TCancelled : public std::runtime_error {
public:
    TCancelled() : std::runtime_error("interrupted") {}
};

// Throws TCancelled once `stop` (if any) has turned true.
inline void StopIfAsked(const std::atomic<bool>* stop) {
    if (stop != nullptr && stop->load()) throw TCancelled();
}

}  // namespace twinlace
