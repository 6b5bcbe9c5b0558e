/*
 * Writes lines straight to a file descriptor and keeps a running byte count, so the size limit is
 * checked without a system call for each line. open() starts the count from the existing file's
 * size.
 */
#include "engine/core/append_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace engine {

AppendFile::~AppendFile() { close(); }

bool AppendFile::open(const std::filesystem::path& file) {
    close();
    file_ = file;
    fd_ = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return false;
    struct stat st{};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    return true;
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool AppendFile::append(std::string_view line) {
    if (fd_ < 0) return false;
    // The 1 is the line break: with a limit of 100 and 90 bytes used, 9 characters fit and 10
    // rotate. An empty file takes a line of any length.
    if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) rotate();
    // Rotation leaves the file closed when reopening fails.
    if (fd_ < 0) return false;
    std::string text(line);
    text += '\n';
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
        size_ += static_cast<std::size_t>(n);
    }
    return true;
}

void AppendFile::truncate() {
    if (fd_ >= 0 && ::ftruncate(fd_, 0) == 0) size_ = 0;
}

void AppendFile::rotate() {
    const std::filesystem::path file = file_;
    std::error_code ec;
    std::filesystem::rename(file, file.string() + ".1", ec);
    // When it cannot be renamed, it is emptied instead: the limit holds either way.
    if (ec) {
        truncate();
        return;
    }
    // The old descriptor still points at the renamed file until open() replaces it.
    open(file);
}

}  // namespace engine
