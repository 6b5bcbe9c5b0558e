#pragma once
#include <string>

/// Every key of the save store, in one place. Values are 32-bit integers.
namespace SavedKeys {
/// The level to set up when the level scene starts: 1..10 career, 31 free mode; the running stage 1..6
/// while the combined level plays.
inline constexpr const char* levelno = "levelno";
/// Highest open career level.
inline constexpr const char* unlocklevelno = "unlocklevelno";
inline constexpr const char* cash = "cash";
/// Index of the vehicle chosen in the garage.
inline constexpr const char* vehicle = "vehicle";
/// 1 = automatic, 2 = manual.
inline constexpr const char* traction = "traction";
/// 0 = sound effects on, 1 = off.
inline constexpr const char* sound = "sound";
/// 0 = music on, 1 = off.
inline constexpr const char* music = "music";
/// 0 = not yet accepted the rating request, -1 = accepted.
inline constexpr const char* rateuscount = "rateuscount";
/// "vehicle" + n + "lock": 1 when vehicle n is bought. No separators: vehicle2lock.
inline std::string vehicleLock(int n) { return "vehicle" + std::to_string(n) + "lock"; }
}  // namespace SavedKeys

/// Level numbers with a meaning of their own.
namespace LevelNumbers {
inline constexpr int combined = 9;
inline constexpr int freeMode = 31;
}  // namespace LevelNumbers
