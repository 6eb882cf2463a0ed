#pragma once
// Reads a written spreadsheet back through xlrd (an independent reader) and
// returns its content as text lines; see xls_dump.py for the layout.
#include <filesystem>
#include <optional>
#include <string>

#include "testsupport.h"

namespace tarvo::test {

// A Python that has xlrd, or empty when the machine has none.
inline const std::string& pythonWithXlrd() {
    static const std::string found = [] {
        for (const char* py : {"python3", "/usr/bin/python3"}) {
            if (runCommand(std::string(py) + " -c 'import xlrd' 2>/dev/null") == 0) return std::string(py);
        }
        return std::string();
    }();
    return found;
}

// The dump of a file, or nothing when the reader failed (its message then in *error).
inline std::optional<std::string> dumpXls(const std::filesystem::path& file, bool summary = false,
                                          std::string* error = nullptr) {
    const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "xls_dump.py";
    std::string out;
    const int rc = runCommand(pythonWithXlrd() + " '" + script.string() + "' '" + file.string() +
                                  "'" + (summary ? " --summary" : "") + " 2>&1",
                              &out);
    if (rc != 0) {
        if (error) *error = out;
        return std::nullopt;
    }
    return out;
}

} // namespace tarvo::test

#define SKIP_WITHOUT_XLRD()                                                  \
    do {                                                                     \
        if (tarvo::test::pythonWithXlrd().empty()) GTEST_SKIP() << "xlrd is not installed"; \
    } while (0)
