#pragma once
// Where the data directory is kept: "PATH" of section "CONFIG" in the
// program's configuration file.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::db {

inline constexpr const char* kNotConfigured = "ERROR";

// The configuration file of a program: "<name>.INI" beside the executable when
// that folder is writable, else in the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config, sub-folder "curva-tarvo").
std::filesystem::path defaultConfigFile(const std::filesystem::path& executable);

// The configured data directory; nothing when the file has no PATH or holds "ERROR".
std::optional<std::string> configuredDataDir(const std::filesystem::path& configFile);
// "PATH" as stored, with the given default when absent.
std::string readDataPath(const std::filesystem::path& configFile, const std::string& def);
void writeDataDir(const std::filesystem::path& configFile, const std::string& dir);

// The curve files saved or loaded last, most recent first: keys ARQUIVO1…
// of section "ARQUIVOS_RECENTES", at most kMaxRecentCurveFiles.
inline constexpr int kMaxRecentCurveFiles = 8;
std::vector<std::string> readRecentCurveFiles(const std::filesystem::path& configFile);
// Puts a file at the head of the list (it leaves its former place); the
// oldest beyond the limit drop off.
void addRecentCurveFile(const std::filesystem::path& configFile, const std::string& file);
// Takes a file off the list (one that no longer opens).
void removeRecentCurveFile(const std::filesystem::path& configFile, const std::string& file);

} // namespace tarvo::db
