#pragma once
// Helpers for tests: temporary folders and the shared folder of real data.
#include <filesystem>
#include <optional>
#include <string>

namespace tarvo::test {

// A fresh folder removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The folder of shared real data and tools beside the clone, when present.
// TARVO_SHARED_DIR overrides it; naming a missing folder hides it.
std::optional<std::filesystem::path> sharedDir();
// The tests/ folder of the sources (helpers written in Python live there).
std::filesystem::path testsDir();
// The built command-line tool.
std::filesystem::path tarvoTool();
// Whole file as bytes.
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);
// Runs a shell command, returns its exit code and standard output.
int runCommand(const std::string& cmd, std::string* output = nullptr);
// Runs the built command-line tool with `args` (already quoted for the shell),
// its error output joined to its standard output; returns its exit code.
int runTarvo(const std::string& args, std::string* output = nullptr);

} // namespace tarvo::test
