#pragma once
// Initialisation files: "[SECTION]" lines followed by "key=value" lines.
// Lookups ignore the case of sections and keys; values are trimmed. Lines may
// end in LF, CR LF or CR alone, and a UTF-8 byte order mark at the start is
// skipped. Files are written with CR LF line ends, keeping the order of
// sections and keys. Sections and keys are indexed by name, so reading a file
// takes time in proportion to its size.
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarvo {

class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    IniFile() = default;
    // Reads a file; a missing file gives an empty object.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    std::string read(std::string_view section, std::string_view key, std::string_view def) const;
    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    void write(std::string_view section, std::string_view key, std::string_view value);
    void eraseSection(std::string_view section);
    const std::vector<Section>& sections() const { return sections_; }

    std::string text() const;
    // Writes the whole file (through a temporary file renamed over the target).
    void save(const std::filesystem::path& path) const;

    // One-shot helpers in the manner of the platform's profile routines.
    static std::string readString(const std::filesystem::path& path, std::string_view section,
                                  std::string_view key, std::string_view def);
    static void writeString(const std::filesystem::path& path, std::string_view section,
                            std::string_view key, std::string_view value);

private:
    const Section* find(std::string_view section) const;
    const Entry* findKey(std::string_view section, std::string_view key) const;
    Section& addSection(std::string_view name);
    void reindex();
    std::vector<Section> sections_;
    // Lower-case names to positions: sections, and the keys of each section.
    std::unordered_map<std::string, size_t> sectionIndex_;
    std::vector<std::unordered_map<std::string, size_t>> keyIndex_;
};

// The next line of a text from `pos` (LF, CR LF or CR ends it; the end is not
// included) and moves `pos` past it; nothing once the text is exhausted. A
// UTF-8 byte order mark at position 0 is skipped.
bool nextLine(std::string_view text, size_t& pos, std::string_view& line);

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace tarvo
