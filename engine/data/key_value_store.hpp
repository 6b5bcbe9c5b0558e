#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// The game's save store: 32-bit ints and single-precision floats under text keys, kept in one file in the
/// user's data folder. A key holds one kind at a time; storing the other kind replaces it, and reading a key
/// as the other kind gives the default. Every store is on disk before it returns, so a crash or a killed
/// process right after it keeps the value. Errors never reach the caller: the game has no error path for
/// settings, so reads fall back to the default and every failure writes one log line.
///
/// Used from the game's main thread, like the rest of the engine; it holds no lock.
class KeyValueStore {
public:
    /// Opens (creates) the store file. A file that cannot be opened or read as a store is renamed aside
    /// (same folder, name + ".corrupt-YYYYMMDD-HHMMSS", plus a counter if that exists) and a fresh store is
    /// started, with exactly one log line naming both paths and the reason. When not even a fresh file can
    /// be started there (or the file is only locked or unreadable for the moment, and so left alone), the
    /// store keeps this session's values in memory, again with one log line. A file that cannot be opened
    /// for writing because the disk is full (or does not answer) is read as it is, and written once it can
    /// be (see saving()).
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int getInt(std::string_view key) const;  // 0 when absent
    int getInt(std::string_view key, int defaultValue) const;
    void setInt(std::string_view key, int value);  // committed at once
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    void setFloat(std::string_view key, float value);  // committed at once
    bool hasKey(std::string_view key) const;
    /// Every key with its value (ints as int, floats as double), for the game's state dump, sorted by key
    /// (byte order, as std::string compares).
    std::vector<std::pair<std::string, std::variant<int, double>>> all() const;
    const std::filesystem::path& path() const;

    /// Several stores that belong together (a purchase's cash and vehicle): those made while one lives are
    /// committed as one when the outermost ends, before its destructor returns; a crash or a kill in
    /// between keeps none of them. Reads in between see them.
    class Transaction {
    public:
        explicit Transaction(KeyValueStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        KeyValueStore& store_;
    };

    /// Values that could not be written yet (another program held the file longer than a store waits) are
    /// kept in memory, read back from there, and written at the next chance: the next store, read or this
    /// call, which the program makes once a frame. Does not wait.
    void retryKeptWrites();
    /// How many values wait in memory to be written (0 when everything is on disk).
    size_t keptWrites() const;
    /// Whether the file could only be read: its values are played with, and changes last for the session.
    bool readOnly() const;
    /// Where what is stored now goes: to the file (OnDisk); into memory, to be written once the file can
    /// be written again (Waiting: another program holds it, or the disk is full, when the file is read as
    /// it is meanwhile and opening it for writing is tried again every two seconds, by retryKeptWrites()
    /// or the next store or read); or into memory until the game quits (SessionOnly: the file can only be
    /// read, or no file could be used).
    enum class Saving { OnDisk, Waiting, SessionOnly };
    Saving saving() const;
    /// Whether what keeps the values from the disk is that it is full.
    bool diskFull() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// A KeyValueStore::Transaction on the store that Prefs uses.
class PrefsTransaction : public KeyValueStore::Transaction {
public:
    PrefsTransaction();
};

/// Game-facing access to the store the program opened (set once at start-up; tests set their own).
/// A store that is destroyed while in use here is dropped from it.
struct Prefs {
    using Transaction = PrefsTransaction;
    /// The store in use, or nullptr.
    static KeyValueStore* current();
    static void use(KeyValueStore* store);  // nullptr: none
    static KeyValueStore& store();          // throws std::logic_error if none
    static int GetInt(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static bool HasKey(std::string_view key);
};

}  // namespace engine
