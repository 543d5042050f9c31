// What the code under test writes to standard output, caught at file descriptor 1 in a temporary
// file for as long as the object lives or until taken (Linux tests only).
#pragma once

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace skinledger {

class CapturedStdout {
public:
    CapturedStdout() : file_(std::tmpfile()) {
        flushStreams();
        saved_ = ::dup(STDOUT_FILENO);
        if (file_ != nullptr && saved_ >= 0)
            ::dup2(::fileno(file_), STDOUT_FILENO);
    }
    ~CapturedStdout() {
        restore();
        if (file_ != nullptr)
            std::fclose(file_);
    }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Everything written since the capture began; standard output is the terminal's again.
    std::string take() {
        restore();
        std::string text;
        if (file_ == nullptr)
            return text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, read);
        return text;
    }

private:
    static void flushStreams() {
        std::cout.flush();
        std::fflush(stdout);
    }
    void restore() {
        if (saved_ < 0)
            return;
        flushStreams();
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_;
    int saved_ = -1;
};

} // namespace skinledger
