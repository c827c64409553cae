#include "OutputWriter.h"

#include "FileIo.h"
#include "HeldFolder.h"

#include <system_error>

namespace twinlace {
namespace {

std::uint64_t FileBytes(std::size_t headerBytes, const TOutputFormat& format) {
    return headerBytes + format.PaddedDataBytes();
}

}  // namespace

TOutputWriter::TOutputWriter(const std::filesystem::path& path, const TOutputFormat& format,
                             const std::vector<TChunk>& metadata, const TOpenOutput& open)
    : path_(path),
      file_(open ? open(path) : std::make_unique<TSaveFile>(path)),
      header_(LayOutHeader(format, metadata)),
      format_(format) {
    if (header_.digestAt) md5_.emplace(format_.DataBytes());
    file_->Write(header_.bytes.data(), header_.bytes.size());
}

void TOutputWriter::Write(const unsigned char* samples, std::size_t bytes) {
    file_->Write(samples, bytes);
    if (md5_) md5_->Add(samples, bytes);
}

TWritten TOutputWriter::Finish() {
    if (format_.DataBytes() % 2 == 1) file_->Write(&DataPadByte, 1);
    TWritten written{FileBytes(header_.bytes.size(), format_), header_.container, std::nullopt};
    if (md5_) {
        written.md5 = md5_->Finish();
        file_->WriteAt(static_cast<std::int64_t>(*header_.digestAt), written.md5->data(), written.md5->size());
    }
    return written;
}

void ReserveMd5Chunk(std::vector<TChunk>& metadata) {
    metadata.push_back({std::string(Md5ChunkId), std::string(TMd5Digest{}.size(), '\0')});
}

TWritten OutputFileOf(const TOutputFormat& format, const std::vector<TChunk>& metadata) {
    const TOutputHeader header = LayOutHeader(format, metadata);
    return {FileBytes(header.bytes.size(), format), header.container, std::nullopt};
}

void CommitTogether(const std::vector<TOutputWriter*>& writers, TReplace replace) {
    std::vector<bool> madeNew;
    try {
        for (TOutputWriter* writer : writers) {
            std::error_code ignored;
            madeNew.push_back(writer != nullptr && !std::filesystem::exists(StatusOf(writer->Path(), true, ignored)));
            if (writer != nullptr) writer->Commit(replace);
        }
    } catch (...) {
        for (std::size_t i = 0; i + 1 < madeNew.size(); ++i) {
            std::error_code ignored;
            if (madeNew[i]) std::filesystem::remove(SystemPath(writers[i]->Path()), ignored);
        }
        throw;
    }
}

}  // namespace twinlace
