// The test program's kill switch for the history store: with SKINLEDGER_TEST_KILL_AT_WRITE=N the
// process kills itself (SIGKILL, no handler runs) at SQLite's Nth write or sync of any file, so
// that tests see what a run killed in the middle of a commit leaves; with
// SKINLEDGER_TEST_WRITE_COUNT_FILE it writes how many there were into that file as it ends, so
// that tests know where the points lie. An SQLite VFS of its own, made the default, passes every
// call on to the system's.
#include "support/kill_switch.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace skinledger {

namespace {

sqlite3_vfs* system = nullptr;
sqlite3_vfs killer{};
long left = 0; // writes and syncs before the kill; 0: none
long counted = 0;
const char* countFile = nullptr;

// A file of the system's VFS, behind the methods that count.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;
};

void writeCount() {
    if (FILE* file = std::fopen(countFile, "w")) {
        std::fprintf(file, "%ld\n", counted);
        std::fclose(file);
    }
}

void countDown() {
    ++counted;
    if (left == 0 || --left != 0)
        return;
#ifdef SIGKILL
    std::raise(SIGKILL);
#else
    std::_Exit(137); // Windows has no SIGKILL; ending at once runs no handler either
#endif
}

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<CountedFile*>(file)->real;
}

int close(sqlite3_file* file) {
    const int code = realOf(file)->pMethods->xClose(realOf(file));
    sqlite3_free(realOf(file));
    return code;
}
int read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return realOf(f)->pMethods->xRead(realOf(f), p, n, at);
}
int write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    countDown();
    return realOf(f)->pMethods->xWrite(realOf(f), p, n, at);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) {
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int sync(sqlite3_file* f, int flags) {
    countDown();
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int lock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xLock(realOf(f), level);
}
int unlock(sqlite3_file* f, int level) {
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int checkLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int control(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int sectorSize(sqlite3_file* f) {
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int characteristics(sqlite3_file* f) {
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

// Version 1 methods: without shared memory, WAL works in exclusive locking mode only, which is
// how the store opens its file.
const sqlite3_io_methods countedMethods = {
    1,      close,     read,    write,      truncate,        sync, fileSize, lock,
    unlock, checkLock, control, sectorSize, characteristics,
};

int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    counted->base.pMethods = nullptr;
    counted->real = static_cast<sqlite3_file*>(sqlite3_malloc(system->szOsFile));
    if (counted->real == nullptr)
        return SQLITE_NOMEM;
    const int code = system->xOpen(system, name, counted->real, flags, outFlags);
    if (code != SQLITE_OK || counted->real->pMethods == nullptr) {
        sqlite3_free(counted->real);
        return code;
    }
    counted->base.pMethods = &countedMethods;
    return code;
}

} // namespace

void armKillSwitch() {
    const char* at = std::getenv("SKINLEDGER_TEST_KILL_AT_WRITE");
    countFile = std::getenv("SKINLEDGER_TEST_WRITE_COUNT_FILE");
    left = at == nullptr ? 0 : std::max(0L, std::atol(at));
    if (left == 0 && countFile == nullptr)
        return;
    if (countFile != nullptr)
        std::atexit(writeCount);
    system = sqlite3_vfs_find(nullptr);
    killer = *system;
    killer.iVersion = 1;
    killer.szOsFile = sizeof(CountedFile);
    killer.zName = "skinledger-kill-switch";
    killer.xOpen = open;
    sqlite3_vfs_register(&killer, 1);
}

} // namespace skinledger
