#pragma once
// Initialisation files: "[SECTION]" lines followed by "key=value" lines.
// Lookups ignore the case of sections and keys; values are trimmed. Files are
// written with CR LF line ends, keeping the order of sections and keys.
#include <filesystem>
#include <string>
#include <string_view>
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
    std::vector<Section> sections_;
};

bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace tarvo
