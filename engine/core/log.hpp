#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The game's diagnostic log: plain text lines, to a file in the user's data folder and, on request,
/// to stderr. The lines since the last take() are kept for the state dump and for tests. Each write is
/// one line: control characters in it are written as \xNN. The file is rotated to NAME.1 past 1 MiB.
class Log {
public:
    static void write(std::string_view line);
    /// A line for the file (and stderr) only, not kept for the dump: what differs between two runs of the
    /// same session (where its files are), which a replay could not give back.
    static void writeFileOnly(std::string_view line);
    /// Opens (appends to) the log file; an empty path closes it.
    static void setFile(const std::filesystem::path& file);
    /// The open log file's descriptor, or -1 (tests).
    static int fileDescriptor();
    static void setEcho(bool toStderr);
    /// Lines written since the last call.
    static std::vector<std::string> take();
    /// Lines written since the last take(), without clearing them.
    static const std::vector<std::string>& recent();
    static void clear();
};

}  // namespace engine
