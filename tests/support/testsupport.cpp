/*
 * Test helpers over the filesystem and the shell. They cover a temporary folder that deletes
 * itself, folders fixed at build time through the TARVO_SHARED_DIR, TARVO_TESTS_DIR and
 * TARVO_TOOL_DIR macros, whole-file reads and writes, and commands run through popen. runTarvo
 * builds the command line from tarvoTool and hands it to runCommand, adding a shell redirection so
 * the tool's error output lands in the same captured text.
 */
#include "testsupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace tarvo::test {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarvo-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable buffer,
    // and that buffer then becomes the kept path.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // With the error_code overload the destructor cannot throw when removal fails, and the failure
    // is simply dropped.
    std::filesystem::remove_all(path_, ec);
}

std::optional<std::filesystem::path> sharedDir() {
    // Set, the variable wins even when it names no folder: that is how a run
    // without the shared data is made on a machine that has it.
    if (const char* env = std::getenv("TARVO_SHARED_DIR"); env && *env) {
        if (std::filesystem::is_directory(env)) return std::filesystem::path(env);
        return std::nullopt;
    }
    std::filesystem::path p = TARVO_SHARED_DIR;
    if (std::filesystem::is_directory(p)) return p;
    return std::nullopt;
}

std::filesystem::path testsDir() { return TARVO_TESTS_DIR; }

std::filesystem::path tarvoTool() { return std::filesystem::path(TARVO_TOOL_DIR) / "tarvo"; }

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    // If the file cannot be opened, nothing is copied and the result is an empty string, not an
    // error.
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int runCommand(const std::string& cmd, std::string* output) {
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return -1;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    int status = pclose(f);
    if (output) *output = out;
    // A command that ends by a signal reports -1, the same as a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int runTarvo(const std::string& args, std::string* output) {
    return runCommand(tarvoTool().string() + " " + args + " 2>&1", output);
}

} // namespace tarvo::test
