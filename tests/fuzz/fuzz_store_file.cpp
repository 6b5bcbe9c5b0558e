// Save-store files as the game finds them in its data folder: whatever the bytes (and a write-ahead log
// after a "\n--WAL--\n" line), opening, reading and writing the store neither crashes nor loses the
// values stored in this session.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"

namespace fs = std::filesystem;

namespace {
fs::path folder;

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fs::temp_directory_path() / ("delvecraft-fuzz-store-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(folder, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string marker = "\n--WAL--\n";
    const size_t split = bytes.find(marker);
    const fs::path file = folder / "prefs.db";
    write(file, bytes.substr(0, split));
    if (split != std::string::npos) write(file.string() + "-wal", bytes.substr(split + marker.size()));
    {
        engine::KeyValueStore store(file);
        for (const auto& entry : store.all()) (void)store.getInt(entry.first);
        (void)store.getFloat("MiniMapCameraHeight", 1.0f);
        {
            engine::KeyValueStore::Transaction purchase(store);
            store.setInt("cash", store.getInt("cash") - 1);
            store.setInt("vehicle2lock", 1);
        }
        store.setFloat("volume", 0.5f);
        if (store.getInt("vehicle2lock") != 1 || store.getFloat("volume") != 0.5f) std::abort();
    }
    engine::Log::clear();
    return 0;
}
