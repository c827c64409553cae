#pragma once

#include <twinlace/CombineJob.h>

#include <string>

namespace twinlace::cli {

// The one line of progress on stderr, redrawn in place; cleared before any
// message so that the message starts a line of its own.
class TProgressLine {
public:
    // Shows nothing unless `enabled` (stderr is a terminal and not quiet).
    explicit TProgressLine(bool enabled);

    // Shows `text` in place of what the line showed.
    void Show(const std::string& text);
    // Shows a combine's progress as "processing [P%]...", redrawn when P changes;
    // nothing when the line is not shown.
    TFramesProgress Frames();
    // Clears the line if it shows anything.
    void Clear();
    // Clears the line, then prints `message` on stderr as a line of its own.
    void Say(const std::string& message);

private:
    bool enabled_;
    bool showing_ = false;
};

}  // namespace twinlace::cli
