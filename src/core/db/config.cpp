#include "db/config.h"

#include <cstdlib>
#include <unistd.h>

#include "common/inifile.h"

namespace tarvo::db {

std::filesystem::path defaultConfigFile(const std::filesystem::path& executable) {
    auto name = executable.stem().string() + ".INI";
    auto dir = executable.parent_path();
    if (!dir.empty() && ::access(dir.c_str(), W_OK) == 0) return dir / name;
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    auto folder = base / "curva-tarvo";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder / name;
}

std::string readDataPath(const std::filesystem::path& configFile, const std::string& def) {
    return IniFile::readString(configFile, "CONFIG", "PATH", def);
}

std::optional<std::string> configuredDataDir(const std::filesystem::path& configFile) {
    std::string p = readDataPath(configFile, kNotConfigured);
    if (p == kNotConfigured) return std::nullopt;
    return p;
}

void writeDataDir(const std::filesystem::path& configFile, const std::string& dir) {
    IniFile::writeString(configFile, "CONFIG", "PATH", dir);
}

} // namespace tarvo::db
