/*
 * Writes one output file from header to closing bytes, and puts a group of finished files under
 * their names. The constructor lays out and writes the header, Write sends each block to the file
 * and then to the observers, and Finish adds the closing bytes before the observers fill the
 * header's slots. Committing is a separate step after Finish, so that several outputs can be named
 * together.
 */
#include "OutputWriter.h"

#include "FileIo.h"
#include "HeldFolder.h"
#include "Messages.h"
#include "WaveError.h"

#include <system_error>

namespace twinlace {

// Members are initialised in the order the class declares them, and observers_ must stay after
// header_, whose slots decide which observers are made.
TOutputWriter::TOutputWriter(const std::filesystem::path& path, const TOutputForm& form, const TOutputFormat& format,
                             const std::vector<TChunk>& metadata, const TMeasures& measures, const TOpenOutput& open)
    : path_(path),
      file_(open ? open(path) : std::make_unique<TSaveFile>(path)),
      form_(form),
      header_(form.LayOut(format, metadata)),
      format_(format),
      observers_(ObserversFor(header_, format, measures)) {
    file_->Write(header_.bytes.data(), header_.bytes.size());
}

void TOutputWriter::Write(const unsigned char* samples, std::size_t bytes) {
    file_->Write(samples, bytes);
    for (const auto& observer : observers_) observer->Add(samples, bytes);
}

TWritten TOutputWriter::Finish() {
    const std::vector<unsigned char> closing = form_.Closing(format_);
    if (!closing.empty()) file_->Write(closing.data(), closing.size());
    TWritten written;
    written.bytes = form_.FileBytes(header_, format_);
    written.container = header_.container;
    // A slot is filled only when both name and size match, so a result of another length can't
    // overwrite the header bytes beside it. The header starts the file, so a slot's place in it is
    // also its file offset.
    const TFillSlot fill = [&](TSlotName name, const unsigned char* bytes, std::size_t count) {
        for (const THeaderSlot& slot : header_.namedSlots)
            if (slot.name == name && slot.bytes == count) file_->WriteAt(static_cast<std::int64_t>(slot.at), bytes, count);
    };
    for (const auto& observer : observers_) observer->Finish(fill, written);
    return written;
}

void ReserveMd5Chunk(std::vector<TChunk>& metadata) {
    // The zeros give the chunk its final size now, so filling in the digest later moves nothing.
    metadata.push_back({std::string(Md5ChunkId), std::string(TMd5Digest{}.size(), '\0')});
}

TWritten OutputFileOf(const TOutputForm& form, const TOutputFormat& format, const std::vector<TChunk>& metadata) {
    const TOutputHeader header = form.LayOut(format, metadata);
    TWritten written;
    written.bytes = form.FileBytes(header, format);
    written.container = header.container;
    return written;
}

void CommitTogether(const std::vector<TOutputWriter*>& writers, TReplace replace) {
    std::vector<TOutputWriter*> named, madeNew;
    try {
        for (TOutputWriter* writer : writers) {
            if (writer == nullptr) continue;
            std::error_code ignored;
            // Must be asked before the commit, after which the name exists either way. If A is
            // new, B replaces a file and C fails, A is withdrawn and B stays.
            const bool isNew = !std::filesystem::exists(StatusOf(writer->Path(), true, ignored));
            writer->Commit(replace);
            named.push_back(writer);
            if (isNew) madeNew.push_back(writer);
        }
    } catch (...) {
        // A file it replaced is gone already: the new one stays in its place.
        for (TOutputWriter* writer : madeNew) writer->Withdraw();
        throw;
    }
    // Checked once all are named, since an early name may be taken while later ones are committed.
    for (const TOutputWriter* writer : named)
        if (!writer->StillNamed()) throw TWaveError(messages::OutputReplaced(writer->Path()));
}

}  // namespace twinlace
