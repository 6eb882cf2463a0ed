#include "reports/xlswrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>

#include <unistd.h>

#include "common/error.h"
#include "common/gravacao.h"

namespace tarvo::reports {

namespace {

// ---------------------------------------------------------------- bytes

void put8(std::string& b, unsigned v) { b.push_back(static_cast<char>(v & 0xFF)); }
void put16(std::string& b, unsigned v) {
    put8(b, v);
    put8(b, v >> 8);
}
void put32(std::string& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put64(std::string& b, uint64_t v) {
    put32(b, static_cast<uint32_t>(v));
    put32(b, static_cast<uint32_t>(v >> 32));
}
void putDouble(std::string& b, double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    put64(b, u);
}
void set32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Appends one record: type, length, data.
void record(std::string& out, unsigned type, const std::string& data) {
    put16(out, type);
    put16(out, static_cast<unsigned>(data.size()));
    out += data;
}

// ---------------------------------------------------------------- text

// Decodes UTF-8 into code points; malformed input raises an Error.
std::vector<char32_t> decodeUtf8(const std::string& s, const std::string& what) {
    std::vector<char32_t> cps;
    cps.reserve(s.size());
    auto bad = [&] {
        throw Error("O texto " + what + " não está em UTF-8 válido.");
    };
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            bad();
        }
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size()) bad();
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) bad();
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not text.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) bad();
        cps.push_back(cp);
        i += n + 1;
    }
    return cps;
}

// Code page 1252 in 0x80..0x9F; the remaining bytes equal their code point.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::string showCodePoint(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

const char* formatName(XlsFormat f) {
    return f == XlsFormat::Excel5 ? "Excel 5.0/95" : "Excel 97";
}

// Sheet name as the file holds it: cp1252 bytes (Excel 5.0/95) or UTF-16.
std::u16string encodeFor(XlsFormat f, const std::string& text, const std::string& what) {
    if (f == XlsFormat::Excel97) return utf8ToUtf16(text, what);
    std::u16string r;
    for (char c : utf8ToCp1252(text, what)) r.push_back(static_cast<unsigned char>(c));
    return r;
}

bool fitsInByte(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0xFF) return false;
    return true;
}

// ---------------------------------------------------------------- records

constexpr unsigned kBOF5 = 0x0809, kEOF = 0x000A, kCODEPAGE = 0x0042, kWINDOW1 = 0x003D,
                   kDATEMODE = 0x0022, kFONT = 0x0031, kXF = 0x00E0, kSTYLE = 0x0293,
                   kBOUNDSHEET = 0x0085, kSST = 0x00FC, kEXTSST = 0x00FF, kCONTINUE = 0x003C,
                   kDIMENSIONS = 0x0200, kWINDOW2 = 0x023E, kNUMBER = 0x0203,
                   kLABEL = 0x0204, kLABELSST = 0x00FD;
constexpr size_t kMaxRecord8 = 8224; // longest record body of Excel 97
// Cells point at the first cell format, after the 15 style formats.
constexpr unsigned kCellXf = 15;

std::string bof(XlsFormat f, unsigned kind) {
    std::string d;
    if (f == XlsFormat::Excel97) {
        put16(d, 0x0600);
        put16(d, kind);
        put16(d, 0x0DBB); // build
        put16(d, 0x07CC); // year
        put32(d, 0x00000041);
        put32(d, 0x00000006);
    } else {
        // The records of Excel 5.0 and Excel 95 are the same; the file names
        // the Excel 5.0 build, the oldest program that reads it.
        put16(d, 0x0500);
        put16(d, kind);
        put16(d, 2412); // build
        put16(d, 1993); // year
    }
    std::string r;
    record(r, kBOF5, d);
    return r;
}

std::string window1() {
    std::string d;
    put16(d, 0x0000); // horizontal position
    put16(d, 0x0000); // vertical position
    put16(d, 0x25BC); // width
    put16(d, 0x1572); // height
    put16(d, 0x0038); // horizontal and vertical scroll bars, sheet tabs
    put16(d, 0);      // active sheet
    put16(d, 0);      // first visible tab
    put16(d, 1);      // selected sheets
    put16(d, 0x0258); // tab width ratio
    return d;
}

std::string font(XlsFormat f) {
    std::string d;
    put16(d, 200);    // 10 points, in twentieths
    put16(d, 0);      // no attributes
    put16(d, 0x7FFF); // automatic colour
    put16(d, 400);    // normal weight
    put16(d, 0);      // no super- or subscript
    put8(d, 0);       // no underline
    put8(d, 0);       // family
    put8(d, 0);       // character set
    put8(d, 0);
    const std::string name = "Arial";
    put8(d, static_cast<unsigned>(name.size()));
    if (f == XlsFormat::Excel97) put8(d, 0); // 8-bit characters
    d += name;
    return d;
}

// Style formats other than the first ("Normal") mark their attribute groups
// as not set; the cell format takes everything from "Normal".
std::string xf(XlsFormat f, bool style, bool ignored) {
    std::string d;
    put16(d, 0); // font 0
    put16(d, 0); // General
    put16(d, style ? 0xFFF5 : 0x0001); // locked; style formats have no parent
    if (f == XlsFormat::Excel97) {
        put8(d, 0x20);               // bottom aligned
        put8(d, 0);                  // no rotation
        put8(d, 0);                  // no indent
        put8(d, ignored ? 0xF4 : 0x00); // attribute groups
        put32(d, 0);                 // no borders
        put32(d, 0);
        put16(d, 0x20C0);            // automatic pattern colours
    } else {
        put16(d, ignored ? 0xF420 : 0x0020);
        put32(d, 0x000020C0);
        put32(d, 0);
    }
    return d;
}

// Global records shared by both formats up to the sheet list.
std::string globalsHead(XlsFormat f) {
    std::string g = bof(f, 0x0005);
    std::string d;
    put16(d, f == XlsFormat::Excel97 ? 1200 : 1252);
    record(g, kCODEPAGE, d);
    record(g, kWINDOW1, window1());
    d.clear();
    put16(d, 0); // dates count from 1900
    record(g, kDATEMODE, d);
    // Four fonts: index 4 does not exist in these formats, so four is the set.
    for (int i = 0; i < 4; ++i) record(g, kFONT, font(f));
    for (int i = 0; i < 15; ++i) record(g, kXF, xf(f, true, i > 0));
    record(g, kXF, xf(f, false, false));
    d.clear();
    put16(d, 0x8000); // built-in style on format 0
    put8(d, 0);       // "Normal"
    put8(d, 0xFF);
    record(g, kSTYLE, d);
    return g;
}

std::string dimensions(XlsFormat f, int firstRow, int lastRowPlus1, int firstCol,
                       int lastColPlus1) {
    std::string d;
    if (f == XlsFormat::Excel97) {
        put32(d, firstRow);
        put32(d, lastRowPlus1);
    } else {
        put16(d, firstRow);
        put16(d, lastRowPlus1);
    }
    put16(d, firstCol);
    put16(d, lastColPlus1);
    put16(d, 0);
    std::string r;
    record(r, kDIMENSIONS, d);
    return r;
}

std::string window2(XlsFormat f, bool first) {
    std::string d;
    // Grid, headers, zeros, automatic grid colour, outline symbols; the first
    // sheet is the selected and shown one.
    put16(d, first ? 0x06B6 : 0x00B6);
    put16(d, 0);
    put16(d, 0);
    if (f == XlsFormat::Excel97) {
        put16(d, 0x40);
        put16(d, 0);
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
    } else {
        put32(d, 0);
    }
    std::string r;
    record(r, kWINDOW2, d);
    return r;
}

// Writes the shared string table as SST and CONTINUE records. A text never
// has its length header split from its first character; a text that goes on
// in the next record starts it with its own encoding flag. Returns, for the
// EXTSST index, the stream position of every `step`-th text and its offset
// inside the record that holds it.
std::string sstRecords(const std::vector<std::u16string>& texts, uint32_t total, size_t base,
                       size_t step, std::vector<std::pair<uint32_t, uint16_t>>& index) {
    std::string out;
    std::string body;
    unsigned type = kSST;
    size_t recordStart = base; // stream position of the current record's header
    auto flush = [&] {
        recordStart = base + out.size() + 4 + body.size();
        record(out, type, body);
        body.clear();
        type = kCONTINUE;
    };
    put32(body, total);
    put32(body, static_cast<uint32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::u16string& t = texts[i];
        const bool narrow = fitsInByte(t);
        const size_t unit = narrow ? 1 : 2;
        if (body.size() + 3 + (t.empty() ? 0 : unit) > kMaxRecord8) flush();
        if (i % step == 0) {
            index.emplace_back(static_cast<uint32_t>(recordStart + 4 + body.size()),
                               static_cast<uint16_t>(4 + body.size()));
        }
        put16(body, static_cast<unsigned>(t.size()));
        put8(body, narrow ? 0 : 1);
        size_t done = 0;
        while (done < t.size()) {
            size_t room = (kMaxRecord8 - body.size()) / unit;
            if (room == 0) {
                flush();
                put8(body, narrow ? 0 : 1);
                room = (kMaxRecord8 - body.size()) / unit;
            }
            const size_t n = std::min(room, t.size() - done);
            for (size_t k = 0; k < n; ++k) {
                if (narrow)
                    put8(body, t[done + k]);
                else
                    put16(body, t[done + k]);
            }
            done += n;
        }
    }
    record(out, type, body);
    return out;
}

} // namespace

// ---------------------------------------------------------------- text helpers

std::u16string utf8ToUtf16(const std::string& s, const std::string& what) {
    std::u16string r;
    for (char32_t cp : decodeUtf8(s, what)) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            r.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            r.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            r.push_back(static_cast<char16_t>(cp));
        }
    }
    return r;
}

std::string utf8ToCp1252(const std::string& s, const std::string& what) {
    std::string r;
    for (char32_t cp : decodeUtf8(s, what)) {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            r.push_back(static_cast<char>(cp));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] != 0 && kCp1252High[k] == cp) found = k;
        if (found < 0)
            throw Error("O texto " + what + " contém o caractere " + showCodePoint(cp) +
                        ", que o formato Excel 5.0/95 (página de código 1252) não representa.");
        r.push_back(static_cast<char>(0x80 + found));
    }
    return r;
}

XlsLimits xlsLimits(XlsFormat f) {
    if (f == XlsFormat::Excel5) return {16384, 256, 255};
    return {65536, 256, 32767};
}

std::string cellName(int col, int row) {
    std::string letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row + 1);
}

// ---------------------------------------------------------------- compound file

std::string compoundFile(const std::string& streamName, std::string stream) {
    constexpr uint32_t kSector = 512, kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD,
                       kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;
    // Below the 4096-byte cutoff a stream would belong in the mini stream; the
    // workbook is padded past it instead (readers stop at the last EOF record).
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const uint64_t size = stream.size();
    if (size > 0x7FFFFFFFu) throw Error("A planilha é grande demais para um arquivo Excel.");
    const uint32_t n = static_cast<uint32_t>((size + kSector - 1) / kSector);
    stream.resize(static_cast<size_t>(n) * kSector, '\0');

    // Sectors: the stream, one directory sector, the FAT, then the DIFAT sectors
    // that list FAT sectors beyond the 109 the header holds.
    uint32_t fat = 1, difat = 0;
    for (;;) {
        const uint32_t total = n + 1 + fat + difat;
        const uint32_t needFat = (total + 127) / 128;
        const uint32_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    const uint32_t dirSector = n, fatStart = n + 1, difatStart = n + 1 + fat;

    std::vector<uint32_t> table(static_cast<size_t>(fat) * 128, kFree);
    for (uint32_t i = 0; i < n; ++i) table[i] = (i + 1 < n) ? i + 1 : kEnd;
    table[dirSector] = kEnd;
    for (uint32_t i = 0; i < fat; ++i) table[fatStart + i] = kFatSect;
    for (uint32_t i = 0; i < difat; ++i) table[difatStart + i] = kDifSect;

    std::string out;
    out.reserve(static_cast<size_t>(n + 2 + fat + difat) * kSector);
    // Header.
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(16, '\0');  // class id
    put16(out, 0x003E);    // minor version
    put16(out, 0x0003);    // major version: 512-byte sectors
    put16(out, 0xFFFE);    // little-endian
    put16(out, 9);         // sector size 2^9
    put16(out, 6);         // mini sector size 2^6
    out.append(6, '\0');
    put32(out, 0);         // directory sectors (always 0 in version 3)
    put32(out, fat);
    put32(out, dirSector);
    put32(out, 0);         // transactions
    put32(out, 4096);      // mini stream cutoff
    put32(out, kEnd);      // no mini FAT
    put32(out, 0);
    put32(out, difat ? difatStart : kEnd);
    put32(out, difat);
    for (uint32_t i = 0; i < 109; ++i) put32(out, i < fat ? fatStart + i : kFree);

    out += stream;

    // Directory: the root entry and the stream, then two empty entries.
    auto entry = [&](const std::u16string& name, int type, uint32_t child, uint32_t start,
                     uint64_t bytes) {
        std::string e;
        for (size_t i = 0; i < 32; ++i) put16(e, i < name.size() ? name[i] : 0);
        put16(e, name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
        put8(e, type);
        put8(e, type == 0 ? 0 : 1); // black
        put32(e, kNoStream);        // left sibling
        put32(e, kNoStream);        // right sibling
        put32(e, child);
        e.append(16, '\0');         // class id
        put32(e, 0);                // state
        put64(e, 0);                // created
        put64(e, 0);                // modified
        put32(e, start);
        put64(e, bytes);
        out += e;
    };
    std::u16string wname(streamName.begin(), streamName.end());
    entry(u"Root Entry", 5, 1, kEnd, 0);
    entry(wname, 2, kNoStream, 0, size);
    entry(u"", 0, kNoStream, 0, 0);
    entry(u"", 0, kNoStream, 0, 0);

    for (uint32_t v : table) put32(out, v);

    for (uint32_t d = 0; d < difat; ++d) {
        for (uint32_t k = 0; k < 127; ++k) {
            const uint32_t i = 109 + d * 127 + k;
            put32(out, i < fat ? fatStart + i : kFree);
        }
        put32(out, d + 1 < difat ? difatStart + d + 1 : kEnd);
    }
    return out;
}

// ---------------------------------------------------------------- writer

TXLSWrite::TXLSWrite(XlsFormat format) : format_(format) {}

TXLSWrite::~TXLSWrite() {
    if (open_) abandon();
}

void TXLSWrite::setFormat(XlsFormat f) {
    if (open_) throw Error("O formato da planilha não pode mudar com o arquivo aberto.");
    format_ = f;
}

void TXLSWrite::setFileName(const std::filesystem::path& p) {
    if (open_) throw Error("O nome do arquivo não pode mudar com a planilha aberta.");
    file_ = p;
}

void TXLSWrite::open(const std::string& firstSheet) {
    if (open_) throw Error("A planilha já está aberta.");
    if (file_.empty()) throw Error("Nenhum arquivo foi indicado para a planilha.");
    sheets_.clear();
    texts_.clear();
    textIndex_.clear();
    checkSheetName(firstSheet);

    // The file is written whole at close (common/gravacao.h); a folder that
    // cannot take it is refused here, before any sheet is filled.
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : ".";
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        throw Error("Não foi possível criar o arquivo \"" + file_.string() + "\": " +
                    std::generic_category().message(errno) + ".");
    sheets_.push_back(Sheet{firstSheet, {}});
    open_ = true;
}

void TXLSWrite::checkSheetName(const std::string& name) const {
    const std::u16string w = encodeFor(format_, name, "do nome de planilha \"" + name + "\"");
    std::string problem;
    if (w.empty())
        problem = "está vazio";
    else if (w.size() > 31)
        problem = "tem mais de 31 caracteres";
    else if (w.find_first_of(u":\\/?*[]") != std::u16string::npos)
        problem = "contém um dos caracteres : \\ / ? * [ ]";
    else if (w.front() == u'\'' || w.back() == u'\'')
        problem = "começa ou termina com apóstrofo";
    if (problem.empty()) {
        auto fold = [](std::u16string s) {
            for (auto& c : s)
                if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
            return s;
        };
        for (const Sheet& s : sheets_)
            if (fold(encodeFor(format_, s.name, "")) == fold(w)) problem = "já é usado por outra planilha";
    }
    if (!problem.empty())
        throw Error("O nome de planilha \"" + name + "\" " + problem + ".");
}

std::string TXLSWrite::where(int col, int row) const {
    return "da célula " + cellName(col, row) + " da planilha \"" + sheets_.back().name + "\"";
}

void TXLSWrite::checkCell(int col, int row) const {
    if (!open_) throw Error("A planilha não está aberta para escrita.");
    const XlsLimits lim = xlsLimits(format_);
    if (col < 0 || row < 0 || col >= lim.maxColumns || row >= lim.maxRows)
        throw Error("A célula (coluna " + std::to_string(col) + ", linha " +
                    std::to_string(row) + ") fica fora dos limites do formato " +
                    formatName(format_) + " (" + std::to_string(lim.maxColumns) + " colunas, " +
                    std::to_string(lim.maxRows) + " linhas).");
}

void TXLSWrite::writeNumber(int col, int row, double value) {
    checkCell(col, row);
    if (!std::isfinite(value))
        throw Error("O valor " + where(col, row) + " não é um número finito.");
    sheets_.back().cells[{row, col}] = value;
}

void TXLSWrite::writeText(int col, int row, const std::string& text) {
    checkCell(col, row);
    const std::u16string w = encodeFor(format_, text, where(col, row));
    const size_t max = xlsLimits(format_).maxText;
    if (w.size() > max)
        throw Error("O texto " + where(col, row) + " tem " + std::to_string(w.size()) +
                    " caracteres; o formato " + formatName(format_) + " aceita no máximo " +
                    std::to_string(max) + " numa célula.");
    auto it = textIndex_.find(w);
    uint32_t index;
    if (it != textIndex_.end()) {
        index = it->second;
    } else {
        index = static_cast<uint32_t>(texts_.size());
        texts_.push_back(w);
        textIndex_.emplace(w, index);
    }
    sheets_.back().cells[{row, col}] = TextRef{index};
}

void TXLSWrite::nextSheet(const std::string& name) {
    if (!open_) throw Error("A planilha não está aberta para escrita.");
    checkSheetName(name);
    sheets_.push_back(Sheet{name, {}});
}

std::string TXLSWrite::biffStream() const {
    return format_ == XlsFormat::Excel97 ? biff8() : biff5();
}

std::string TXLSWrite::bytes() const {
    return compoundFile(format_ == XlsFormat::Excel97 ? "Workbook" : "Book", biffStream());
}

namespace {

// The records of one sheet: BOF, size, window, cells in row order, EOF. A
// cell record holds its row, column and format, then a number (NUMBER) or
// what `writeText` adds for a text reference; `writeText` returns the type of
// that record.
template <typename CellMap, typename TextFn>
std::string sheetStream(XlsFormat f, const CellMap& cells, bool first, TextFn writeText) {
    std::string s = bof(f, 0x0010);
    if (cells.empty()) {
        s += dimensions(f, 0, 0, 0, 0);
    } else {
        int r0 = cells.begin()->first.first, r1 = cells.rbegin()->first.first;
        int c0 = 1 << 30, c1 = 0;
        for (auto& [rc, v] : cells) {
            c0 = std::min(c0, rc.second);
            c1 = std::max(c1, rc.second);
        }
        s += dimensions(f, r0, r1 + 1, c0, c1 + 1);
    }
    s += window2(f, first);
    for (auto& [rc, v] : cells) {
        std::string d;
        put16(d, rc.first);
        put16(d, rc.second);
        put16(d, kCellXf);
        if (auto* num = std::get_if<double>(&v)) {
            putDouble(d, *num);
            record(s, kNUMBER, d);
        } else {
            const unsigned tipo = writeText(d, std::get<1>(v));
            record(s, tipo, d);
        }
    }
    record(s, kEOF, {});
    return s;
}

} // namespace

std::string TXLSWrite::biff5() const {
    std::string g = globalsHead(XlsFormat::Excel5);
    std::vector<size_t> offsetAt;
    for (const Sheet& sh : sheets_) {
        const std::u16string w = encodeFor(XlsFormat::Excel5, sh.name, "");
        std::string d;
        offsetAt.push_back(g.size() + 4);
        put32(d, 0); // stream position of the sheet, set below
        put16(d, 0); // visible worksheet
        put8(d, static_cast<unsigned>(w.size()));
        for (char16_t c : w) put8(d, c);
        record(g, kBOUNDSHEET, d);
    }
    record(g, kEOF, {});

    std::string out = g;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        set32(out, offsetAt[i], static_cast<uint32_t>(out.size()));
        out += sheetStream(XlsFormat::Excel5, sheets_[i].cells, i == 0,
                           [this](std::string& d, const TextRef& ref) {
                               // the text itself, one byte a character
                               const std::u16string& t = texts_[ref.index];
                               put16(d, static_cast<unsigned>(t.size()));
                               for (char16_t c : t) put8(d, c);
                               return kLABEL;
                           });
    }
    return out;
}

std::string TXLSWrite::biff8() const {
    std::string g = globalsHead(XlsFormat::Excel97);
    std::vector<size_t> offsetAt;
    for (const Sheet& sh : sheets_) {
        const std::u16string w = utf8ToUtf16(sh.name, "");
        const bool narrow = fitsInByte(w);
        std::string d;
        offsetAt.push_back(g.size() + 4);
        put32(d, 0);
        put16(d, 0);
        put8(d, static_cast<unsigned>(w.size()));
        put8(d, narrow ? 0 : 1);
        for (char16_t c : w) narrow ? put8(d, c) : put16(d, c);
        record(g, kBOUNDSHEET, d);
    }

    // Shared strings: every distinct text once, counted once per text cell.
    uint32_t total = 0;
    for (const Sheet& sh : sheets_)
        for (auto& [rc, v] : sh.cells)
            if (std::holds_alternative<TextRef>(v)) ++total;
    const size_t step = std::max<size_t>(8, texts_.size() / 128 + 1);
    std::vector<std::pair<uint32_t, uint16_t>> index;
    g += sstRecords(texts_, total, g.size(), step, index);
    std::string ext;
    put16(ext, static_cast<unsigned>(step));
    for (auto& [pos, inRecord] : index) {
        put32(ext, pos);
        put16(ext, inRecord);
        put16(ext, 0);
    }
    record(g, kEXTSST, ext);
    record(g, kEOF, {});

    std::string out = g;
    for (size_t i = 0; i < sheets_.size(); ++i) {
        set32(out, offsetAt[i], static_cast<uint32_t>(out.size()));
        out += sheetStream(XlsFormat::Excel97, sheets_[i].cells, i == 0,
                           [](std::string& d, const TextRef& ref) {
                               put32(d, ref.index);  // the shared string's index
                               return kLABELSST;
                           });
    }
    return out;
}

void TXLSWrite::close() {
    if (!open_) throw Error("A planilha não está aberta.");
    const std::string data = bytes();
    try {
        GravarArquivo(file_, data);
    } catch (const Error&) {
        abandon();
        throw;
    }
    open_ = false;
    sheets_.clear();
    texts_.clear();
    textIndex_.clear();
}

void TXLSWrite::abandon() {
    open_ = false;
    sheets_.clear();
    texts_.clear();
    textIndex_.clear();
}

} // namespace tarvo::reports
