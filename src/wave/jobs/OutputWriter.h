#pragma once

#include "Chunk.h"
#include "Observers.h"
#include "OutputFile.h"
#include "OutputForm.h"
#include "OutputHeader.h"
#include "Written.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

namespace twinlace {

// One output file from its first byte to its name, in the form the plan
// chose: the header with its slots, the samples as they come (each block
// shown to the observers as it goes out), what the form puts after them, the
// slots filled by the observers, and the commit. Nothing appears under the
// name before it.
class TOutputWriter {
public:
    // The file is a TSaveFile unless `open` gives another.
    TOutputWriter(const std::filesystem::path& path, const TOutputForm& form, const TOutputFormat& format,
                  const std::vector<TChunk>& metadata, const TMeasures& measures, const TOpenOutput& open = nullptr);

    void Write(const unsigned char* samples, std::size_t bytes);
    // After the last sample: completes the file and says what it holds.
    TWritten Finish();
    void Commit(TReplace replace) { file_->Commit(replace); }
    bool StillNamed() const { return file_->StillNamed(); }
    void Withdraw() { file_->Withdraw(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::unique_ptr<TOutputFile> file_;
    const TOutputForm& form_;
    TOutputHeader header_;
    TOutputFormat format_;
    std::vector<std::unique_ptr<TSampleObserver>> observers_;
};

// Adds an `MD5 ` chunk, its digest zero, to the metadata in front of the
// samples: the writer hashes them as they go out and fills it in, so they are
// never read again.
void ReserveMd5Chunk(std::vector<TChunk>& metadata);

// The file a writer makes of `format` and `metadata` (its digest not known).
TWritten OutputFileOf(const TOutputForm& form, const TOutputFormat& format, const std::vector<TChunk>& metadata);

// Names every writer given (an empty place is an output that needs none), in
// order; when one cannot be named, the new files this call named before it
// are removed again while their names still lead to them, so the set appears
// whole or not at all and another program's file at a name stays. A set
// whose files another program took from their names as they were named is a
// failure, not a set.
void CommitTogether(const std::vector<TOutputWriter*>& writers, TReplace replace);

}  // namespace twinlace
