#include "ProgressLine.h"

#include <iostream>

namespace twinlace::cli {

TProgressLine::TProgressLine(bool enabled) : enabled_(enabled) {}

TProgressFunction TProgressLine::Function() {
    if (!enabled_) return nullptr;
    return [this](const std::string& text) {
        std::cerr << '\r' << text << std::flush;
        showing_ = true;
    };
}

void TProgressLine::Clear() {
    if (showing_) std::cerr << "\r\033[K" << std::flush;
    showing_ = false;
}

void TProgressLine::Say(const std::string& message) {
    Clear();
    std::cerr << message << '\n';
}

}  // namespace twinlace::cli
