// Temporary file in the target's directory, written whole, flushed, closed, then renamed over the
// target.
#include "report/safe_save.hpp"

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

std::string writePieces(platform::FileHandle file, const std::vector<ByteBuffer>& pieces) {
    for (const ByteBuffer& piece : pieces)
        if (std::string reason = platform::writeAll(file, piece.view()); !reason.empty())
            return reason;
    return {};
}

} // namespace

std::optional<SaveFailure> saveReplacing(const std::string& path,
                                         const std::vector<ByteBuffer>& pieces,
                                         const FlushFile& flush) {
    using Step = SaveFailure::Step;
    const std::string temporary = temporaryPath(path);
    platform::OpenResult opened = platform::createNewFile(temporary);
    if (!platform::isOpen(opened.file))
        return SaveFailure{Step::open, opened.error};
    std::optional<SaveFailure> failure;
    std::string written = writePieces(opened.file, pieces);
    // Unflushed, the bytes may still be in memory when a power loss follows the rename, which
    // leaves an empty file under the name.
    if (written.empty())
        written = flush(opened.file);
    if (!written.empty())
        failure = SaveFailure{Step::write, written};
    // Closing can be where a full disk or a network share reports the loss.
    if (std::string reason = platform::closeFile(opened.file); !reason.empty() && !failure)
        failure = SaveFailure{Step::close, reason};
    if (!failure)
        if (std::string reason = platform::replaceFile(temporary, path); !reason.empty())
            failure = SaveFailure{Step::rename, reason};
    if (failure)
        platform::removeFile(temporary);
    return failure;
}

} // namespace skinledger
