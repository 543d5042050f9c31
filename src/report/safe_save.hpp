// Saving a file so that a failure never leaves a truncated file under its name nor destroys the
// file that was there: the bytes go to a new temporary file beside it, are flushed to the disk,
// and the file then replaces the target, so not even a power loss leaves an empty file behind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "report/byte_buffer.hpp"

namespace skinledger {

// Puts the written bytes on the disk before the rename; the system's reason on failure. Tests put
// one in its place that fails or notes when it runs.
using FlushFile = std::function<MaybeError(platform::FileHandle)>;

// The temporary file being written; closed and removed unless it replaced its target. Its errors
// name the file as the user knows it, by the target's name ("write <name>"): the temporary file
// is the save's own business.
class ReplacingFile {
public:
    ReplacingFile(std::string path, std::string temporary, platform::FileHandle file);
    ~ReplacingFile();
    ReplacingFile(ReplacingFile&& other) noexcept;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ReplacingFile& operator=(ReplacingFile&&) = delete;

    platform::FileHandle file() const { return file_; }
    // Writes to the file; the sink must not outlive it. Its failures are the system's reasons.
    ByteSink sink() const;
    // Flushes, closes and renames over the target; nothing on success. On failure the temporary
    // file is gone. A failed flush is a failed write: the bytes may not be on the disk.
    MaybeError commit(const FlushFile& flush = platform::flushFile);

private:
    std::string path_;
    std::string temporary_;
    platform::FileHandle file_;
};

// Creates the temporary file beside `path`.
OrError<ReplacingFile> openReplacing(const std::string& path);

// Writes the pieces one after another and flushes them; nothing on success. On failure the
// temporary file is gone.
MaybeError saveReplacing(const std::string& path, const std::vector<ByteBuffer>& pieces,
                         const FlushFile& flush = platform::flushFile);

} // namespace skinledger
