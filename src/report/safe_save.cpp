// Temporary file in the target's directory, written, flushed, closed, then renamed over the
// target.
#include "report/safe_save.hpp"

#include <utility>

#include "platform/platform.hpp"

namespace skinledger {

namespace {

// A temporary name beside the target that is not taken, for instance by a run that crashed.
std::string temporaryPath(const std::string& path) {
    std::string candidate = path + ".tmp";
    for (int attempt = 1; attempt < 100; ++attempt) {
        if (platform::pathKind(candidate) == platform::PathKind::missing)
            break;
        candidate = path + "." + std::to_string(attempt) + ".tmp";
    }
    return candidate;
}

} // namespace

ReplacingFile::ReplacingFile(std::string path, std::string temporary, platform::FileHandle file)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file) {}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : path_(std::move(other.path_)), temporary_(std::move(other.temporary_)),
      file_(std::exchange(other.file_, platform::FileHandle{})) {}

ReplacingFile::~ReplacingFile() {
    if (!platform::isOpen(file_))
        return;
    platform::closeFile(file_);
    platform::removeFile(temporary_);
}

ByteSink ReplacingFile::sink() const {
    return [file = file_](std::string_view bytes) { return platform::writeAll(file, bytes); };
}

std::optional<SaveFailure> ReplacingFile::commit(const FlushFile& flush) {
    using Step = SaveFailure::Step;
    std::optional<SaveFailure> failure;
    // Unflushed, the bytes may still be in memory when a power loss follows the rename, which
    // leaves an empty file under the name.
    if (std::string reason = flush(file_); !reason.empty())
        failure = SaveFailure{Step::write, reason};
    // Closing can be where a full disk or a network share reports the loss.
    if (std::string reason = platform::closeFile(std::exchange(file_, platform::FileHandle{}));
        !reason.empty() && !failure)
        failure = SaveFailure{Step::close, reason};
    if (!failure)
        if (std::string reason = platform::replaceFile(temporary_, path_); !reason.empty())
            failure = SaveFailure{Step::rename, reason};
    if (failure)
        platform::removeFile(temporary_);
    return failure;
}

OpenedReplacing openReplacing(const std::string& path) {
    std::string temporary = temporaryPath(path);
    platform::OpenResult opened = platform::createNewFile(temporary);
    if (!platform::isOpen(opened.file))
        return {.failure = SaveFailure{SaveFailure::Step::open, opened.error}};
    return {.file = ReplacingFile(path, std::move(temporary), opened.file)};
}

std::optional<SaveFailure> saveReplacing(const std::string& path,
                                         const std::vector<ByteBuffer>& pieces,
                                         const FlushFile& flush) {
    OpenedReplacing opened = openReplacing(path);
    if (!opened.file)
        return opened.failure;
    for (const ByteBuffer& piece : pieces)
        if (std::string reason = platform::writeAll(opened.file->file(), piece.view());
            !reason.empty())
            return SaveFailure{SaveFailure::Step::write, reason};
    return opened.file->commit(flush);
}

} // namespace skinledger
