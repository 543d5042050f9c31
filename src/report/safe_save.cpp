// Temporary file in the target's directory, written, flushed, closed, then renamed over the
// target; and the temporary files of killed runs, removed once no save can be writing them.
#include "report/safe_save.hpp"

#include <algorithm>
#include <utility>

#include "common/text/ascii.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr int temporaryAttempts = 100;
constexpr std::int64_t staleAfterSeconds = 3600;

// A temporary name beside the target that is not taken, for instance by a run that crashed.
std::string temporaryPath(const std::string& path) {
    std::string candidate = path + ".tmp";
    for (int attempt = 1; attempt < temporaryAttempts; ++attempt) {
        if (platform::pathKind(candidate) == platform::PathKind::missing)
            break;
        candidate = path + "." + std::to_string(attempt) + ".tmp";
    }
    return candidate;
}

// A failed step of the save, said of the target as the user knows it: by its name.
Error saveFailure(const char* step, const std::string& path, const Error& failure) {
    return Error{.context = std::string(step) + " " + platform::lastPathElement(path),
                 .reason = failure.reason};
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
    (void)platform::closeFile(file_);
    platform::removeFile(temporary_);
}

ByteSink ReplacingFile::sink() const {
    return [file = file_](std::string_view bytes) { return platform::writeAll(file, bytes); };
}

MaybeError ReplacingFile::commit(const FlushFile& flush) {
    MaybeError failure;
    // Unflushed, the bytes may still be in memory when a power loss follows the rename, which
    // leaves an empty file under the name.
    if (MaybeError flushed = flush(file_))
        failure = saveFailure("write", path_, *flushed);
    // Closing can be where a full disk or a network share reports the loss.
    if (MaybeError closed = platform::closeFile(std::exchange(file_, platform::FileHandle{}));
        closed && !failure)
        failure = saveFailure("close", path_, *closed);
    // A target that cannot be replaced (read-only, held open by a spreadsheet program) is, to
    // the user, a file that cannot be opened for writing.
    if (!failure)
        if (MaybeError renamed = platform::replaceFile(temporary_, path_))
            failure = saveFailure("open", path_, *renamed);
    if (failure)
        platform::removeFile(temporary_);
    return failure;
}

OrError<ReplacingFile> openReplacing(const std::string& path) {
    std::string temporary = temporaryPath(path);
    const OrError<platform::FileHandle> opened = platform::createNewFile(temporary);
    if (const Error* failed = errorOf(opened))
        return saveFailure("open", path, *failed);
    return ReplacingFile(path, std::move(temporary), std::get<platform::FileHandle>(opened));
}

std::optional<std::string_view> temporaryTarget(std::string_view name) {
    constexpr std::string_view suffix = ".tmp";
    if (!name.ends_with(suffix))
        return std::nullopt;
    name.remove_suffix(suffix.size());
    // An attempt's number as temporaryPath writes it: 1 to 99, without a leading zero.
    const std::size_t dot = name.rfind('.');
    const std::string_view number = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    const bool numbered = !number.empty() && number.size() <= 2 && number[0] != '0' &&
                          std::all_of(number.begin(), number.end(), isAsciiDigit);
    return numbered ? name.substr(0, dot) : name;
}

void removeStaleTemporaries(const std::string& directory,
                            const std::function<bool(std::string_view target)>& isTargetName) {
    const std::int64_t now = platform::now().seconds;
    for (const std::string& name : platform::fileNamesIn(directory)) {
        const std::optional<std::string_view> target = temporaryTarget(name);
        if (!target || !isTargetName(*target))
            continue;
        const std::string path = platform::joinPath(directory, name);
        const std::optional<std::int64_t> written = platform::lastWrittenAt(path);
        if (written && now - *written >= staleAfterSeconds)
            platform::removeFile(path);
    }
}

MaybeError saveReplacing(const std::string& path, const std::vector<ByteBuffer>& pieces,
                         const FlushFile& flush) {
    OrError<ReplacingFile> opened = openReplacing(path);
    if (const Error* failed = errorOf(opened))
        return *failed;
    ReplacingFile& file = std::get<ReplacingFile>(opened);
    for (const ByteBuffer& piece : pieces)
        if (MaybeError written = platform::writeAll(file.file(), piece.view()))
            return saveFailure("write", path, *written);
    return file.commit(flush);
}

} // namespace skinledger
