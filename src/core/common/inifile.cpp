/*
 * Parses, queries, edits and re-emits INI text, keeping sections and keys in file order in
 * sections_, while two lower-cased hash indexes map names to vector positions. Both parse and
 * write go through addSection and try_emplace on the indexes, so a repeated section name merges
 * into the first one and a repeated key keeps its first position. eraseSection is the only removal
 * and rebuilds both indexes with reindex. text renders the vector back, and save and writeString
 * hand that text to GravarArquivo, so every write replaces the whole file.
 */
#include "common/inifile.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/gravacao.h"
#include "common/numtext.h"

namespace tarvo {

// Compares byte by byte through tolower on unsigned char, so only single-byte letters fold. A
// length mismatch returns false at once, and two empty views are equal.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool nextLine(std::string_view text, size_t& pos, std::string_view& line) {
    // The mark is only looked for at position 0, so a caller that starts in the middle of a text
    // never skips one.
    if (pos == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    // After the last line pos is set to size+1, which ends the loop. A text ending in a line break
    // therefore yields one final empty line, and an empty text yields one empty line.
    if (pos > text.size()) return false;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size() + 1;
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + 1;
    // A CR directly followed by LF counts as one break, while a lone CR or LF ends the line by
    // itself; "a\r\r\nb" gives "a", "", "b".
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    return true;
}

IniFile::Section& IniFile::addSection(std::string_view name) {
    // A new name gets the current size, which is the slot push_back fills next. keyIndex_ grows
    // alongside, so both vectors stay aligned with sections_. An existing name in any case returns
    // the first section with its original spelling.
    auto [it, isNew] = sectionIndex_.try_emplace(lower(name), sections_.size());
    if (isNew) {
        sections_.push_back(Section{std::string(name), {}});
        keyIndex_.emplace_back();
    }
    return sections_[it->second];
}

// Rebuilt from scratch because a removal shifts positions; try_emplace keeps the first of any
// names that differ only in case.
void IniFile::reindex() {
    sectionIndex_.clear();
    keyIndex_.assign(sections_.size(), {});
    for (size_t i = 0; i < sections_.size(); ++i) {
        sectionIndex_.try_emplace(lower(sections_[i].name), i);
        for (size_t j = 0; j < sections_[i].entries.size(); ++j)
            keyIndex_[i].try_emplace(lower(sections_[i].entries[j].key), j);
    }
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr;
    size_t index = 0;
    size_t pos = 0;
    std::string_view raw;
    while (nextLine(text, pos, raw)) {
        std::string_view line = trim(raw);
        // The line is trimmed first, so an indented ';' still marks a comment.
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            // Takes what lies between '[' and the first ']', or the rest of the line when there is
            // no ']'; text after ']' is dropped.
            std::string_view name = trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                    : close - 1));
            current = &ini.addSection(name);
            // Kept as a position because keyIndex_ is addressed by index. sections_ only grows at
            // a header, where current is set again, so the pointer stays valid for the key lines
            // that follow.
            index = static_cast<size_t>(current - ini.sections_.data());
            continue;
        }
        size_t eq = line.find('=');
        // Lines without '=' and key lines before the first header are dropped.
        if (eq == std::string_view::npos || !current) continue;
        std::string_view key = trim(line.substr(0, eq));
        // The first occurrence wins, as with the profile routines.
        auto [it, isNew] = ini.keyIndex_[index].try_emplace(lower(key), current->entries.size());
        // The value is everything after the first '=', trimmed, so "a = b=c" stores key "a" with
        // value "b=c".
        if (isNew) current->entries.push_back(Entry{std::string(key), std::string(trim(line.substr(eq + 1)))});
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file is treated like an absent one.
    if (!in) return IniFile{};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    auto it = sectionIndex_.find(lower(section));
    // The pointer points into sections_ and goes stale once a write or eraseSection changes that
    // vector.
    return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const IniFile::Entry* IniFile::findKey(std::string_view section, std::string_view key) const {
    auto s = sectionIndex_.find(lower(section));
    if (s == sectionIndex_.end()) return nullptr;
    const auto& keys = keyIndex_[s->second];
    auto k = keys.find(lower(key));
    return k == keys.end() ? nullptr : &sections_[s->second].entries[k->second];
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view def) const {
    if (auto e = findKey(section, key)) return e->value;
    return std::string(def);
}

bool IniFile::hasSection(std::string_view section) const { return find(section) != nullptr; }

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    return findKey(section, key) != nullptr;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    Section& sec = addSection(section);
    // The position is recovered from the address, which is valid because addSection returns a
    // reference into sections_.
    auto& keys = keyIndex_[static_cast<size_t>(&sec - sections_.data())];
    auto [it, isNew] = keys.try_emplace(lower(key), sec.entries.size());
    // A new key is appended at the end of its section. An existing key keeps its place and its
    // original spelling, and only its value changes.
    if (isNew)
        sec.entries.push_back(Entry{std::string(key), std::string(value)});
    else
        sec.entries[it->second].value = std::string(value);
}

void IniFile::eraseSection(std::string_view section) {
    // Removes every section whose name matches in any case.
    std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.name, section); });
    reindex();
}

std::string IniFile::text() const {
    std::string out;
    bool first = true;
    for (auto& s : sections_) {
        if (!first) out += "\r\n";
        first = false;
        out += "[" + s.name + "]\r\n";
        for (auto& e : s.entries) out += e.key + "=" + e.value + "\r\n";
    }
    return out;
}

void IniFile::save(const std::filesystem::path& path) const { GravarArquivo(path, text()); }

std::string IniFile::readString(const std::filesystem::path& path, std::string_view section,
                                std::string_view key, std::string_view def) {
    return load(path).read(section, key, def);
}

void IniFile::writeString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view value) {
    // A missing file starts empty, so the first call creates it holding just this section and key.
    // Each call re-reads and rewrites the whole file.
    IniFile ini = load(path);
    ini.write(section, key, value);
    ini.save(path);
}

} // namespace tarvo
