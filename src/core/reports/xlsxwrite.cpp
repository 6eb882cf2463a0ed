/*
 * Writes workbooks in the Office Open XML format through libxlsxwriter. TXLSXWrite gathers cells
 * for each sheet in memory, keyed by (row, column), and a later write to a cell replaces the
 * earlier one. salvarXlsx then turns the whole collection into a file in one pass. The workbook is
 * written into an exclusively created temporary file beside the target and is renamed over the
 * target only after libxlsxwriter has closed it without error. On any failure the guard structs
 * close the workbook and remove the temporary file, so the target is left as it was.
 */
#include "reports/xlsxwrite.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <system_error>

#include "common/error.h"
#include "reports/xlswrite.h"

namespace tarvo::reports {

namespace {

// Cells beyond these limits raise an error here, before libxlsxwriter sees them.
constexpr int kMaxLinhas = 1048576;
constexpr int kMaxColunas = 16384;

std::string ondeCelula(const FolhaXlsx& f, int col, int row) {
    return "célula " + cellName(col, row) + " da folha \"" + f.Nome + "\"";
}

// Characters (not bytes) of a UTF-8 text.
size_t caracteres(const std::string& s) {
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ção" counts 3
    // although it takes 5 bytes.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Estimates the displayed length: fixed notation with the given decimals, or general notation with
// 10 significant digits when decimais < 0; 3.5 with 2 decimals gives "3.50", 4. If to_chars fails
// the estimate is 12.
size_t larguraNumero(double v, int decimais) {
    char buf[64];
    auto r = decimais >= 0
                 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimais)
                 : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 12;
}

// An empty file beside the target, created exclusively, for the workbook to
// be written into before the rename.
std::filesystem::path arquivoTemporario(const std::filesystem::path& alvo) {
    std::random_device rd;
    // Two 32-bit draws are combined into one 64-bit seed.
    std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
    const std::filesystem::path dir = alvo.has_parent_path() ? alvo.parent_path() : ".";
    for (int tentativa = 0;; ++tentativa) {
        char sufixo[32];
        std::snprintf(sufixo, sizeof sufixo, ".%08llx.tmp",
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
        // The name is hidden by a leading dot, in the target's folder, with 8 random hex digits
        // before ".tmp".
        std::filesystem::path candidato = dir / ("." + alvo.filename().string() + sufixo);
        // Mode "x" fails when the file already exists, so an existing file is never taken over.
        // EEXIST retries with a new name; any other error, or a 22nd failed attempt, throws.
        if (std::FILE* f = std::fopen(candidato.string().c_str(), "wbx")) {
            std::fclose(f);
            return candidato;
        }
        if (errno != EEXIST || tentativa > 20)
            throw Error("Não foi possível criar o arquivo \"" + alvo.string() + "\": " +
                        std::generic_category().message(errno) + ".");
    }
}

// Removes the temporary file unless the workbook made it to its place.
struct Temporario {
    std::filesystem::path p;
    ~Temporario() {
        // An empty path means the rename succeeded. Errors from remove are ignored, since a
        // destructor must not throw.
        if (!p.empty()) {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    }
};

// Closes a workbook that was not closed on the normal path (an error on the way).
struct Livro {
    lxw_workbook* wb = nullptr;
    ~Livro() {
        // Non-null only while the workbook is still open, so the libxlsxwriter handle is freed
        // when an exception leaves early.
        if (wb) workbook_close(wb);
    }
};

} // namespace

bool ehXlsx(const std::filesystem::path& arquivo) {
    std::string ext = arquivo.extension().string();
    // Lower-cases ASCII letters only, so ".XLSX" also matches.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return ext == ".xlsx";
}

void salvarXlsx(const std::filesystem::path& arquivo, const LivroXlsx& livro) {
    if (arquivo.empty()) throw Error("Nenhum arquivo foi indicado para a planilha.");
    if (livro.Folhas.empty()) throw Error("A planilha não tem folhas.");
    // Declared before the Livro guard, so it is destroyed after it: on an error the workbook is
    // closed into the temporary file first, and that file is then removed.
    Temporario temp{arquivoTemporario(arquivo)};

    lxw_workbook_options opcoes{};
    Livro l;
    l.wb = workbook_new_opt(temp.p.string().c_str(), &opcoes);
    if (!l.wb) throw Error("Não foi possível criar o arquivo \"" + arquivo.string() + "\".");

    lxw_format* fmtData = workbook_add_format(l.wb);
    format_set_num_format(fmtData, "dd/mm/yyyy");
    std::map<int, lxw_format*> fmtDecimais;
    // Creates one number format per distinct decimal count on first use and caches it; 2 gives
    // "0.00" and 0 gives "0". A negative count means no format.
    auto formatoDecimais = [&](int d) -> lxw_format* {
        if (d < 0) return nullptr;
        auto it = fmtDecimais.find(d);
        if (it != fmtDecimais.end()) return it->second;
        lxw_format* f = workbook_add_format(l.wb);
        std::string num = d == 0 ? "0" : "0." + std::string(static_cast<size_t>(d), '0');
        format_set_num_format(f, num.c_str());
        return fmtDecimais[d] = f;
    };

    for (const FolhaXlsx& folha : livro.Folhas) {
        // Validating before adding the sheet lets the error message include libxlsxwriter's
        // reason.
        lxw_error ok = workbook_validate_sheet_name(l.wb, folha.Nome.c_str());
        if (ok != LXW_NO_ERROR)
            throw Error("Nome de folha inválido na planilha: \"" + folha.Nome + "\" (" + lxw_strerror(ok) + ").");
        lxw_worksheet* ws = workbook_add_worksheet(l.wb, folha.Nome.c_str());
        if (!ws) throw Error("Não foi possível criar a folha \"" + folha.Nome + "\".");

        // Holds the widest estimated content for each column of this sheet.
        std::map<int, size_t> largura;
        for (const auto& [pos, c] : folha.Celulas) {
            const auto [row, col] = pos;
            if (row < 0 || col < 0 || row >= kMaxLinhas || col >= kMaxColunas)
                throw Error("A " + ondeCelula(folha, std::max(col, 0), std::max(row, 0)) +
                            " está fora dos limites da planilha.");
            lxw_error r = LXW_NO_ERROR;
            size_t w = 0;
            if (const double* v = std::get_if<double>(&c.Valor)) {
                if (!std::isfinite(*v))
                    throw Error("Valor não numérico na " + ondeCelula(folha, col, row) + ".");
                r = worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), *v,
                                           formatoDecimais(c.Decimais));
                w = larguraNumero(*v, c.Decimais);
            } else if (const std::string* s = std::get_if<std::string>(&c.Valor)) {
                r = worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                           s->c_str(), nullptr);
                w = caracteres(*s);
            } else {
                const Date& d = std::get<Date>(c.Valor);
                lxw_datetime dt{d.year, d.month, d.day, 0, 0, 0.0};
                r = worksheet_write_datetime(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &dt,
                                             fmtData);
                // A date shown as dd/mm/yyyy is 10 characters wide.
                w = 10;
            }
            if (r != LXW_NO_ERROR)
                throw Error("Não foi possível escrever a " + ondeCelula(folha, col, row) + ": " +
                            lxw_strerror(r) + ".");
            largura[col] = std::max(largura[col], w);
        }
        for (const auto& [col, w] : largura) {
            // The width is the content plus 2, clamped to 8..60: a 3-character column gets 8 and a
            // 100-character text gets 60.
            const double chars = std::clamp(static_cast<double>(w) + 2.0, 8.0, 60.0);
            worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), chars, nullptr);
        }
        // Freezes the first LinhasFixas rows and no columns.
        if (folha.LinhasFixas > 0) worksheet_freeze_panes(ws, static_cast<lxw_row_t>(folha.LinhasFixas), 0);
    }

    lxw_error r = workbook_close(l.wb);
    // Cleared whatever r is, so Livro's destructor never closes the workbook a second time.
    l.wb = nullptr;
    if (r != LXW_NO_ERROR)
        throw Error("Não foi possível gravar o arquivo \"" + arquivo.string() + "\": " + lxw_strerror(r) + ".");
    std::error_code ec;
    // Replaces an existing target. If the rename fails, the temporary file is still removed by its
    // guard.
    std::filesystem::rename(temp.p, arquivo, ec);
    if (ec)
        throw Error("Não foi possível gravar o arquivo \"" + arquivo.string() + "\": " + ec.message() + ".");
    // Keeps Temporario from removing the file that now has the target's name.
    temp.p.clear();
}

// ---------------------------------------------------------------- TXLSXWrite

TXLSXWrite::TXLSXWrite(const std::string& primeiraFolha) { livro_.Folhas.push_back(FolhaXlsx{primeiraFolha, {}, 0}); }

// Always writes into the last sheet added, replacing any earlier value in that cell.
void TXLSXWrite::put(int col, int row, CelulaXlsx c) {
    livro_.Folhas.back().Celulas[{row, col}] = std::move(c);
}

// A decimal count of -1 means the cell gets no number format and its width is estimated with
// general notation.
void TXLSXWrite::writeNumber(int col, int row, double value) { put(col, row, CelulaXlsx{value, -1}); }

void TXLSXWrite::writeText(int col, int row, const std::string& text) {
    // An empty text is an empty cell.
    if (text.empty()) {
        // Erasing also clears a value written earlier to that cell.
        livro_.Folhas.back().Celulas.erase({row, col});
        return;
    }
    put(col, row, CelulaXlsx{text, -1});
}

void TXLSXWrite::nextSheet(const std::string& name) { livro_.Folhas.push_back(FolhaXlsx{name, {}, 0}); }

// A non-finite figure is skipped, leaving the cell as it was, instead of reaching the error
// salvarXlsx would raise. The string argument is not used.
void TXLSXWrite::writeFigure(int col, int row, double value, const std::string&, int decimais) {
    if (!std::isfinite(value)) return;
    put(col, row, CelulaXlsx{value, decimais});
}

void TXLSXWrite::writeDate(int col, int row, const std::optional<Date>& d) {
    // A missing or invalid date leaves the cell as it was.
    if (d && d->valid()) put(col, row, CelulaXlsx{*d, -1});
}

// Applies to the current, last-added sheet.
void TXLSXWrite::freezeRows(int linhas) { livro_.Folhas.back().LinhasFixas = linhas; }

} // namespace tarvo::reports
