// Saving a file so that a failure never leaves a truncated file under its name nor destroys the
// file that was there: the bytes go to a new temporary file beside it, which then replaces it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/byte_buffer.hpp"

struct SaveFailure {
    enum class Step { open, write, close, rename };
    Step step = Step::open;
    std::string reason; // the system's description
};

// Writes the pieces one after another; nothing on success. On failure the temporary file is gone.
std::optional<SaveFailure> saveReplacing(const std::string& path,
                                         const std::vector<ByteBuffer>& pieces);
