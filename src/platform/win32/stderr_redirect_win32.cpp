// Standard error redirected by handles: the process's handle and the C runtime's descriptor 2 both
// move to the target, so a crash report printed by the runtime lands there too.
#include <fcntl.h>
#include <io.h>

#include "platform/platform.hpp"
#include "platform/win32/native_handle.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::handleValue;
using win32::lastError;
using win32::nativeHandle;

namespace {

HANDLE copyOf(HANDLE handle, BOOL inheritable) {
    HANDLE copy = nullptr;
    HANDLE self = GetCurrentProcess();
    if (!DuplicateHandle(self, handle, self, &copy, 0, inheritable, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// Points the runtime's descriptor 2 at a copy of the handle, or closes it for no handle. The
// runtime sets the process's standard-error handle itself while doing so, so the callers set
// theirs afterwards.
void pointRuntimeStderrAt(HANDLE handle) {
    HANDLE copy =
        handle != nullptr && handle != INVALID_HANDLE_VALUE ? copyOf(handle, FALSE) : nullptr;
    if (copy == nullptr) {
        _close(2);
        return;
    }
    int descriptor = _open_osfhandle(handleValue(copy), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(copy);
        return;
    }
    if (descriptor != 2) {
        _dup2(descriptor, 2);
        _close(descriptor);
    }
}

} // namespace

OrError<Redirection> redirectStderr(FileHandle target) {
    HANDLE current = GetStdHandle(STD_ERROR_HANDLE);
    if (current == INVALID_HANDLE_VALUE)
        return lastError("Failed to redirect stderr to file");
    HANDLE duplicate = copyOf(nativeHandle(target), TRUE);
    if (duplicate == nullptr)
        return lastError("Failed to duplicate file");
    // The runtime closes the handle behind its descriptor 2 when that moves, and that is usually
    // the current one: hold a copy of our own for the undo operation.
    HANDLE former = current == nullptr ? nullptr : copyOf(current, TRUE);
    if (former == nullptr)
        former = current;
    pointRuntimeStderrAt(duplicate);
    if (!SetStdHandle(STD_ERROR_HANDLE, duplicate)) {
        Error error = lastError("Failed to redirect stderr to file");
        pointRuntimeStderrAt(former);
        SetStdHandle(STD_ERROR_HANDLE, former);
        CloseHandle(duplicate);
        return error;
    }
    return Redirection{handleValue(former), handleValue(duplicate)};
}

MaybeError undoRedirect(const Redirection& redirection) {
    HANDLE former = nativeHandle(redirection.former);
    pointRuntimeStderrAt(former);
    if (!SetStdHandle(STD_ERROR_HANDLE, former))
        return lastError("Failed to restore stderr");
    CloseHandle(nativeHandle(redirection.duplicate));
    return std::nullopt;
}

void writeFormerStderr(const Redirection& redirection, std::string_view text) {
    HANDLE target = redirection.former != -1 ? nativeHandle(redirection.former)
                                             : GetStdHandle(STD_ERROR_HANDLE);
    (void)writeAll(FileHandle{handleValue(target)}, text);
}

} // namespace skinledger::platform
