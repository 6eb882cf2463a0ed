/*
 * Locates the program's INI file and reads and writes two things in it: the data directory under
 * CONFIG/PATH, and a most-recent-first list of curve files under ARQUIVOS_RECENTES. Every function
 * takes the configuration file path, normally the one from defaultConfigFile, and goes through
 * IniFile. Both add and remove read the recent list whole, edit it in memory and write it back
 * whole through writeRecent.
 */
#include "db/config.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "common/inifile.h"

namespace tarvo::db {

std::filesystem::path defaultConfigFile(const std::filesystem::path& executable) {
    // For example, /opt/x/tarvo gives tarvo.INI. The writability test is on the folder, so the
    // file itself need not exist yet.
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
    // Errors land in ec and are not reported, so the path is returned even when the folder could
    // not be made.
    std::filesystem::create_directories(folder, ec);
    return folder / name;
}

std::string readDataPath(const std::filesystem::path& configFile, const std::string& def) {
    return IniFile::readString(configFile, "CONFIG", "PATH", def);
}

std::optional<std::string> configuredDataDir(const std::filesystem::path& configFile) {
    // The sentinel doubles as the default, so a missing key and a stored sentinel both yield
    // nothing.
    std::string p = readDataPath(configFile, kNotConfigured);
    if (p == kNotConfigured) return std::nullopt;
    return p;
}

void writeDataDir(const std::filesystem::path& configFile, const std::string& dir) {
    IniFile::writeString(configFile, "CONFIG", "PATH", dir);
}

namespace {

constexpr const char* kSecaoRecentes = "ARQUIVOS_RECENTES";

void writeRecent(const std::filesystem::path& configFile, const std::vector<std::string>& files) {
    IniFile ini = IniFile::load(configFile);
    // Erasing the section first drops keys beyond the new length; for example, ARQUIVO5 goes away
    // when the list shrinks from five entries to four.
    ini.eraseSection(kSecaoRecentes);
    for (size_t i = 0; i < files.size(); ++i)
        ini.write(kSecaoRecentes, "ARQUIVO" + std::to_string(i + 1), files[i]);
    ini.save(configFile);
}

} // namespace

std::vector<std::string> readRecentCurveFiles(const std::filesystem::path& configFile) {
    const IniFile ini = IniFile::load(configFile);
    std::vector<std::string> out;
    for (int i = 1; i <= kMaxRecentCurveFiles; ++i) {
        std::string f = ini.read(kSecaoRecentes, "ARQUIVO" + std::to_string(i), "");
        // Empty and repeated entries are skipped, so gaps in the numbering close up and a file
        // keeps its first position.
        if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(std::move(f));
    }
    return out;
}

void addRecentCurveFile(const std::filesystem::path& configFile, const std::string& file) {
    auto files = readRecentCurveFiles(configFile);
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    // For example, [a, b, c] plus b gives [b, a, c]. With eight entries already, a new file pushes
    // the eighth one off.
    files.insert(files.begin(), file);
    if (files.size() > static_cast<size_t>(kMaxRecentCurveFiles)) files.resize(kMaxRecentCurveFiles);
    writeRecent(configFile, files);
}

void removeRecentCurveFile(const std::filesystem::path& configFile, const std::string& file) {
    auto files = readRecentCurveFiles(configFile);
    files.erase(std::remove(files.begin(), files.end(), file), files.end());
    writeRecent(configFile, files);
}

} // namespace tarvo::db
