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

#include <map>
#include <sstream>
#include <tuple>

#include "common/numtext.h"

namespace tarvo::test {

// Cells of a dump keyed by (sheet, row, column); values read "text \"...\"" or
// "number 12.0". Sheet names in order go under the key ("", -1, index).
using XlsCells = std::map<std::tuple<std::string, int, int>, std::string>;

inline XlsCells parseDump(const std::string& dump, int* biff = nullptr) {
    XlsCells cells;
    std::istringstream in(dump);
    std::string line, sheet;
    int index = 0;
    while (std::getline(in, line)) {
        if (line.rfind("biff ", 0) == 0) {
            if (biff) *biff = std::stoi(line.substr(5));
        } else if (line.rfind("sheet ", 0) == 0) {
            sheet = line.substr(6);
            cells[{"", -1, index++}] = sheet;
        } else if (!line.empty()) {
            std::istringstream l(line);
            int r, c;
            l >> r >> c;
            std::string rest;
            std::getline(l, rest);
            cells[{sheet, r, c}] = rest.substr(1);
        }
    }
    return cells;
}

// How the dump shows a number (Python's repr of a float).
inline std::string pyNumber(double v) {
    std::string s = shortest(v);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}
inline std::string numberCell(double v) { return "number " + pyNumber(v); }
inline std::string textCell(const std::string& s) { return "text \"" + s + "\""; }

} // namespace tarvo::test
