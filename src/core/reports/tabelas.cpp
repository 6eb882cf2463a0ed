/*
 * Builds sheets that depend on no file format, each a list of cells with column, row, value and
 * decimals, from the rating table and the measurement list, then turns them into CSV text or
 * writes them as Excel 97 or .xlsx files. The builders add cells through the helpers texto and
 * numero. textoCsv lays the cells into a grid and escapes them. escreverFolhas replays them into a
 * TXLSWrite opened on the first sheet's name, and gravarXlsx copies them into a LivroXlsx.
 * gravarTexto writes text files by creating a uniquely named temporary file beside the target and
 * renaming it over the target.
 */
#include "reports/tabelas.h"

#include "reports/xlsxwrite.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <cstdio>
#include <random>
#include <system_error>

#include "common/error.h"
#include "common/numtext.h"
#include "reports/planilhas.h"

namespace tarvo::reports {
namespace {

// Texts carry Decimais −1; numbers carry −1 unless a caller gives a count.
void texto(FolhaPlanilha& f, int c, int l, std::string s) { f.Celulas.push_back({c, l, std::move(s), -1}); }
void numero(FolhaPlanilha& f, int c, int l, double v, int d = -1) { f.Celulas.push_back({c, l, v, d}); }

// Swaps every '.' for ','. It is applied only to number texts, giving the decimal comma of the
// CSV.
std::string comVirgula(std::string s) {
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// Numbers use fixed decimals when Decimais ≥ 0, otherwise the shortest text that represents them,
// then the comma is swapped in. For example, 1.5 with 2 decimals gives "1,50".
std::string campoCsv(const CelulaFolha& c) {
    if (const double* v = std::get_if<double>(&c.Valor))
        return comVirgula(c.Decimais >= 0 ? fixed(*v, c.Decimais) : shortest(*v));
    const std::string& s = std::get<std::string>(c.Valor);
    // Quoting is needed only when the text holds the separator, a quote or a line break. Otherwise
    // it goes out as it is.
    if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
    std::string q = "\"";
    for (char ch : s) {
        // An inner quote is doubled: a"b;c becomes "a""b;c".
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

} // namespace

FolhaPlanilha folhaTabela(const curves::TabelaCotaVazao& t) {
    FolhaPlanilha f;
    f.Nome = "Tabela";
    const char* titulos[] = {"Cota (cm)", "Vazão (m³/s)", "Trecho",
                             "Confiança 95% inferior (m³/s)", "Confiança 95% superior (m³/s)",
                             "Predição 95% inferior (m³/s)", "Predição 95% superior (m³/s)"};
    // Titles fill row 0, columns 0 to 6; the data starts at row 1.
    for (int c = 0; c < 7; ++c) texto(f, c, 0, titulos[c]);
    int l = 1;
    for (const auto& r : t.Linhas) {
        numero(f, 0, l, r.Cota);
        // A stage without a curve gets the no-curve text in column 1 and nothing in column 2.
        if (r.Vazao) {
            numero(f, 1, l, *r.Vazao);
            if (r.Extrapolada)
                texto(f, 2, l, "extrapolação");
            else
                numero(f, 2, l, r.Trecho);
        } else {
            texto(f, 1, l, curves::kSemCurva);
        }
        // Bound columns 3 to 6 stay empty when the row has no interval.
        if (r.Confianca) {
            numero(f, 3, l, r.Confianca->first);
            numero(f, 4, l, r.Confianca->second);
        }
        if (r.Predicao) {
            numero(f, 5, l, r.Predicao->first);
            numero(f, 6, l, r.Predicao->second);
        }
        ++l;
    }
    return f;
}

FolhaPlanilha folhaGrade(const curves::TabelaCotaVazao& t) {
    FolhaPlanilha f;
    f.Nome = "Grade";
    texto(f, 0, 0, "Cota (cm)");
    for (int c = 0; c < 10; ++c) texto(f, c + 1, 0, "+" + std::to_string(c));
    int l = 1;
    for (const auto& g : curves::GradeTabela(t)) {
        numero(f, 0, l, g.Cota);
        for (int c = 0; c < 10; ++c) {
            const auto& cel = g.Celulas[static_cast<size_t>(c)];
            // Grid cells outside the table are skipped, leaving the sheet cell empty. Cells inside
            // the table with no discharge get the no-curve text.
            if (!cel.NaTabela) continue;
            if (cel.Vazao)
                numero(f, c + 1, l, *cel.Vazao, curves::DecimaisVazao(*cel.Vazao));
            else
                texto(f, c + 1, l, curves::kSemCurva);
        }
        ++l;
    }
    return f;
}

FolhaPlanilha folhaMedicoes(const std::vector<db::Medida>& medidas) {
    FolhaPlanilha f;
    f.Nome = "Medições";
    const char* titulos[] = {"Número", "Data", "Cota (cm)", "Vazão (m³/s)", "Área (m²)", "Velocidade (m/s)"};
    for (int c = 0; c < 6; ++c) texto(f, c, 0, titulos[c]);
    int l = 1;
    for (const db::Medida& m : medidas) {
        // Forced points are left out without advancing `l`, so no row is empty.
        if (m.Ponto_obrigatorio != 0) continue;
        // Only present, finite values become number cells. This matches planilhaMedicoes, except
        // that the columns here start at 0.
        auto num = [&](int c, std::optional<double> v) {
            if (v && std::isfinite(*v)) numero(f, c, l, *v);
        };
        num(0, m.Numero);
        texto(f, 1, l, textoData(m.Data));
        num(2, m.Cota);
        num(3, m.Vazao);
        num(4, m.Area);
        num(5, m.Velocidade);
        ++l;
    }
    return f;
}

std::string textoCsv(const FolhaPlanilha& f) {
    // Cells may come in any order: lay them out by row and column.
    int linhas = 0, colunas = 0;
    for (const auto& c : f.Celulas) {
        linhas = std::max(linhas, c.Linha + 1);
        colunas = std::max(colunas, c.Coluna + 1);
    }
    // The grid spans the largest row and column used. An empty sheet gives an empty string.
    std::vector<std::vector<std::string>> g(static_cast<size_t>(linhas),
                                            std::vector<std::string>(static_cast<size_t>(colunas)));
    // When two cells share a position, the later one in the list wins.
    for (const auto& c : f.Celulas) g[static_cast<size_t>(c.Linha)][static_cast<size_t>(c.Coluna)] = campoCsv(c);
    std::string s;
    for (const auto& linha : g) {
        size_t n = linha.size();
        while (n > 0 && linha[n - 1].empty()) --n;  // no trailing empty fields
        for (size_t i = 0; i < n; ++i) {
            if (i) s += ';';
            s += linha[i];
        }
        s += "\r\n";
    }
    return s;
}

void escreverFolhas(TXLSWrite& x, const std::vector<FolhaPlanilha>& folhas) {
    for (size_t i = 0; i < folhas.size(); ++i) {
        // The first sheet is the one the writer was opened on; each following sheet is started by
        // name.
        if (i) x.nextSheet(folhas[i].Nome);
        for (const auto& c : folhas[i].Celulas) {
            if (const double* v = std::get_if<double>(&c.Valor))
                x.writeNumber(c.Coluna, c.Linha, *v);
            else
                x.writeText(c.Coluna, c.Linha, std::get<std::string>(c.Valor));
        }
    }
}

void gravarXls(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas) {
    // An empty list has no first sheet to open the writer on, so it is refused before any file is
    // touched.
    if (folhas.empty()) throw Error("Nada a gravar em \"" + arquivo.string() + "\".");
    TXLSWrite x(XlsFormat::Excel97);
    x.setFileName(arquivo);
    x.open(folhas.front().Nome);
    escreverFolhas(x, folhas);
    x.close();
}

void gravarXlsx(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas) {
    if (folhas.empty()) throw Error("Nada a gravar em \"" + arquivo.string() + "\".");
    LivroXlsx livro;
    for (const auto& f : folhas) {
        FolhaXlsx x;
        x.Nome = f.Nome;
        // The title row of each sheet is kept fixed.
        x.LinhasFixas = 1;
        for (const auto& c : f.Celulas) {
            CelulaXlsx cel;
            if (const double* v = std::get_if<double>(&c.Valor))
                cel.Valor = *v;
            else
                cel.Valor = std::get<std::string>(c.Valor);
            cel.Decimais = c.Decimais;
            // Cells are keyed by (row, column), so a later cell at the same position replaces an
            // earlier one.
            x.Celulas[{c.Linha, c.Coluna}] = std::move(cel);
        }
        livro.Folhas.push_back(std::move(x));
    }
    salvarXlsx(arquivo, livro);
}

void gravarPlanilha(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas) {
    // Which writer runs depends only on ehXlsx applied to the path.
    if (ehXlsx(arquivo))
        gravarXlsx(arquivo, folhas);
    else
        gravarXls(arquivo, folhas);
}

void gravarTexto(const std::filesystem::path& arquivo, const std::string& texto) {
    // The temporary file is made in the target's folder, so the final rename stays inside one
    // directory.
    const std::filesystem::path dir = arquivo.has_parent_path() ? arquivo.parent_path() : ".";
    std::random_device rd;
    // Two 32-bit draws are combined into one 64-bit seed; only the low 32 bits of each draw name
    // the file.
    std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
    std::filesystem::path temp;
    std::FILE* f = nullptr;
    for (int tentativa = 0; !f; ++tentativa) {
        char sufixo[32];
        std::snprintf(sufixo, sizeof sufixo, ".%08llx.tmp",
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFull));
        temp = dir / ("." + arquivo.filename().string() + sufixo);
        // The "x" mode creates the file exclusively and fails with EEXIST if the name is taken, so
        // an existing file is never opened.
        f = std::fopen(temp.string().c_str(), "wbx");
        // Only a name clash is retried, and after 21 failed attempts it is reported as an error.
        // Any other error is reported at once.
        if (!f && (errno != EEXIST || tentativa > 20))
            throw Error("Não foi possível criar o arquivo \"" + arquivo.string() + "\": " +
                        std::generic_category().message(errno) + ".");
    }
    const size_t escritos = std::fwrite(texto.data(), 1, texto.size(), f);
    // errno is read right after a short write, before fclose can change it. When it is 0, EIO is
    // reported instead.
    const int erro = escritos == texto.size() ? 0 : errno;
    const bool fechou = std::fclose(f) == 0;
    std::error_code ec;
    // A failed write or close removes the temporary file, so nothing partial stays behind and the
    // target is not touched.
    if (escritos != texto.size() || !fechou) {
        std::filesystem::remove(temp, ec);
        throw Error("Não foi possível gravar o arquivo \"" + arquivo.string() + "\": " +
                    std::generic_category().message(erro ? erro : EIO) + ".");
    }
    // Renaming replaces the target only once the whole text is on disk. If the rename fails, the
    // temporary file is removed and the target is left as it was.
    std::filesystem::rename(temp, arquivo, ec);
    if (ec) {
        std::error_code ec2;
        std::filesystem::remove(temp, ec2);
        throw Error("Não foi possível gravar o arquivo \"" + arquivo.string() + "\": " + ec.message() + ".");
    }
}

} // namespace tarvo::reports
