// Saving a file so that a failure never leaves a truncated file under its name nor destroys the
// file that was there: the bytes go to a new temporary file beside it, are flushed to the disk,
// and the file then replaces the target, so not even a power loss leaves an empty file behind.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "report/xlsx/byte_buffer.hpp"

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

// The target whose temporary file this save would name so ("<target>.tmp", or "<target>.<n>.tmp"
// when that was taken, n from 1 to 99); nothing for any other name.
std::optional<std::string_view> temporaryTarget(std::string_view name);

// Removes, from the directory, the temporary files that saves like this one left when their run
// was killed: named as this save names its own, for a target name the caller calls its own, and
// untouched for an hour. A save writes its temporary file
// without a pause from its first byte to its rename, so one that old has no save behind it any
// more, whether that ran on this computer or on another one sharing the folder; a younger one may
// be a copy of the program saving right now, and stays.
void removeStaleTemporaries(const std::string& directory,
                            const std::function<bool(std::string_view target)>& isTargetName);

// Writes the pieces one after another and flushes them; nothing on success. On failure the
// temporary file is gone.
MaybeError saveReplacing(const std::string& path, const std::vector<ByteBuffer>& pieces,
                         const FlushFile& flush = platform::flushFile);

} // namespace skinledger
