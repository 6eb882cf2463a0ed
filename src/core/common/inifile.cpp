#include "common/inifile.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo {

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    Section* current = nullptr;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            size_t close = line.find(']');
            std::string name(trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                              : close - 1)));
            current = nullptr;
            for (auto& s : ini.sections_)
                if (equalsNoCase(s.name, name)) current = &s;
            if (!current) {
                ini.sections_.push_back(Section{name, {}});
                current = &ini.sections_.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos || !current) continue;
        std::string key(trim(line.substr(0, eq)));
        std::string value(trim(line.substr(eq + 1)));
        bool replaced = false;
        for (auto& e : current->entries)
            if (equalsNoCase(e.key, key)) {
                replaced = true; // the first occurrence wins, as with the profile routines
                break;
            }
        if (!replaced) current->entries.push_back(Entry{key, value});
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return IniFile{};
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

const IniFile::Section* IniFile::find(std::string_view section) const {
    for (auto& s : sections_)
        if (equalsNoCase(s.name, section)) return &s;
    return nullptr;
}

std::string IniFile::read(std::string_view section, std::string_view key,
                          std::string_view def) const {
    if (auto s = find(section))
        for (auto& e : s->entries)
            if (equalsNoCase(e.key, key)) return e.value;
    return std::string(def);
}

bool IniFile::hasSection(std::string_view section) const { return find(section) != nullptr; }

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    if (auto s = find(section))
        for (auto& e : s->entries)
            if (equalsNoCase(e.key, key)) return true;
    return false;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    Section* sec = nullptr;
    for (auto& s : sections_)
        if (equalsNoCase(s.name, section)) sec = &s;
    if (!sec) {
        sections_.push_back(Section{std::string(section), {}});
        sec = &sections_.back();
    }
    for (auto& e : sec->entries)
        if (equalsNoCase(e.key, key)) {
            e.value = std::string(value);
            return;
        }
    sec->entries.push_back(Entry{std::string(key), std::string(value)});
}

void IniFile::eraseSection(std::string_view section) {
    std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.name, section); });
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

void IniFile::save(const std::filesystem::path& path) const {
    auto tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw Error("Não foi possível gravar o arquivo \"" + path.string() + "\".");
        std::string t = text();
        out.write(t.data(), static_cast<std::streamsize>(t.size()));
        if (!out) throw Error("Não foi possível gravar o arquivo \"" + path.string() + "\".");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw Error("Não foi possível gravar o arquivo \"" + path.string() + "\".");
    }
}

std::string IniFile::readString(const std::filesystem::path& path, std::string_view section,
                                std::string_view key, std::string_view def) {
    return load(path).read(section, key, def);
}

void IniFile::writeString(const std::filesystem::path& path, std::string_view section,
                          std::string_view key, std::string_view value) {
    IniFile ini = load(path);
    ini.write(section, key, value);
    ini.save(path);
}

} // namespace tarvo
