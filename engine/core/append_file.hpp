#pragma once
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace engine {

/// A text file that the game appends lines to (its log, the analytics events): each line is written
/// through at once, so a killed game loses nothing; the file is opened close-on-exec, so no program the
/// game starts (the link opener) inherits it; and past `maxBytes` it is renamed to NAME.1 (replacing an
/// older one) and started afresh, so it never keeps more than about twice that on disk.
class AppendFile {
public:
    explicit AppendFile(std::size_t maxBytes) : maxBytes_(maxBytes) {}
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    /// Opens (creates) the file for appending, closing any open one; false when it cannot.
    bool open(const std::filesystem::path& file);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    /// Appends the line and a line break; false when the write failed.
    bool append(std::string_view line);
    /// Empties the file.
    void truncate();
    /// The file descriptor, -1 when closed (tests).
    int descriptor() const { return fd_; }

private:
    void rotate();
    std::filesystem::path file_;
    std::size_t maxBytes_;
    std::size_t size_ = 0;
    int fd_ = -1;
};

}  // namespace engine
