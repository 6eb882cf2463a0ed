/*
 * Describes a small database in the Hidro layout as tables of columns and rows, serializes it as a
 * JSON table description and has jet4.py turn that into an .mdb file. HidroSpec starts with five
 * empty tables. Tests fill them through estacao, rio, medicao, perfil and vertical, or by pushing
 * raw cells into tabelas, and then call build. build serializes everything through json() and
 * reuses an earlier file when the text is the same. Cells are kept as ready-made JSON text and
 * pasted in verbatim, so strings must go through q and nulls must be NUL. paginaDefinicaoJet works
 * the other way round, finding a table definition in the bytes of a written file.
 */
#pragma once
// Builds small databases in the Hidro schema for the tests, through the
// Jet 4 writer of the tests (python3 tests/support/jet4.py). Values are JSON
// literals.
// Usable from GoogleTest and QtTest programs alike (no test framework here).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stdexcept>

#include "common/numtext.h"
#include "testsupport.h"

namespace tarvo::test {

// Our own Jet 4 writer (tests/support/jet4.py).
inline std::filesystem::path escritorJet() { return testsDir() / "support" / "jet4.py"; }

// Page of the table definition (type 0x02) declaring `linhas` rows, in the
// bytes of a file written by jet4.py (4096-byte pages; the declared row count
// at offset 16). For tests that damage a table on purpose.
inline size_t paginaDefinicaoJet(const std::string& b, uint32_t linhas) {
    // Page 0 is skipped. The loop stops before any page that the buffer holds only in part, so a
    // file cut short is never read past its end.
    for (size_t p = 1; (p + 1) * 4096 <= b.size(); ++p) {
        uint32_t n;
        // memcpy is used because the offset need not be aligned for a uint32_t read.
        std::memcpy(&n, b.data() + p * 4096 + 16, 4);
        // Both the type byte and the row count must match. If two tables declare the same count,
        // the one on the lower page is returned.
        if (b[p * 4096] == 0x02 && n == linhas) return p;
    }
    throw std::runtime_error("no table definition with that row count");
}

// Makes a JSON string literal. Only carriage return, line feed, double quote and backslash are
// escaped, and every other byte is copied as is, so UTF-8 names pass unchanged. For example, the
// text a"b becomes "a\"b", quotes included.
inline std::string q(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '\r') r += "\\r";
        else if (c == '\n') r += "\\n";
        else if (c == '"' || c == '\\') r += std::string("\\") + c;
        else r += c;
    }
    return r + "\"";
}
inline const std::string NUL = "null";

// One table of the description. Cells pair with colunas by position, and removeCampo relies on
// that too.
struct TabelaSpec {
    std::string nome;
    std::vector<std::pair<std::string, std::string>> colunas;  // name, type ("text:50")
    // Each cell is pasted into the JSON unchanged by json().
    std::vector<std::vector<std::string>> linhas;

    // Only the first column with that name is removed, together with the cell at the same index in
    // every row. An unknown name changes nothing.
    void removeCampo(const std::string& campo) {
        for (size_t i = 0; i < colunas.size(); ++i)
            if (colunas[i].first == campo) {
                colunas.erase(colunas.begin() + static_cast<long>(i));
                for (auto& l : linhas) l.erase(l.begin() + static_cast<long>(i));
                return;
            }
    }
    // Renames every matching column. Rows need no change because their cells are positional.
    void renomeiaCampo(const std::string& campo, const std::string& novo) {
        for (auto& c : colunas)
            if (c.first == campo) c.first = novo;
    }
};

class HidroSpec {
public:
    // The tables are listed in the order json() writes them.
    HidroSpec() {
        // Puts the five bookkeeping columns first. This gives Rio 10 columns, ResumoDescarga 16
        // and PerfilTransversal 19, and the row builders below fill cells in exactly that order.
        auto status = [](std::vector<std::pair<std::string, std::string>> v) {
            std::vector<std::pair<std::string, std::string>> r{{"RegistroID", "long"},
                                                               {"Importado", "byte"},
                                                               {"Temporario", "byte"},
                                                               {"Removido", "byte"},
                                                               {"ImportadoRepetido", "byte"}};
            r.insert(r.end(), v.begin(), v.end());
            return r;
        };
        tabelas = {
            {"Estacao", {{"Codigo", "long"}, {"Nome", "text:50"}, {"RioCodigo", "long"}}, {}},
            {"Rio",
             status({{"BaciaCodigo", "integer"},
                     {"SubBaciaCodigo", "integer"},
                     {"Codigo", "long"},
                     {"Nome", "text:50"},
                     {"Jurisdicao", "integer"}}),
             {}},
            {"ResumoDescarga",
             status({{"EstacaoCodigo", "long"},
                     {"NivelConsistencia", "byte"},
                     {"Data", "datetime"},
                     {"Hora", "datetime"},
                     {"NumMedicao", "integer"},
                     {"Cota", "double"},
                     {"Vazao", "double"},
                     {"AreaMolhada", "double"},
                     {"Largura", "double"},
                     {"VelMedia", "double"},
                     {"Profundidade", "double"}}),
             {}},
            {"PerfilTransversal",
             status({{"EstacaoCodigo", "long"},
                     {"NivelConsistencia", "byte"},
                     {"Data", "datetime"},
                     {"Hora", "datetime"},
                     {"NumLevantamento", "integer"},
                     {"TipoSecao", "byte"},
                     {"NumVerticais", "integer"},
                     {"DistanciaPIPF", "double"},
                     {"EixoXDistMaxima", "double"},
                     {"EixoXDistMinima", "double"},
                     {"EixoYCotaMaxima", "double"},
                     {"EixoYCotaMinima", "double"},
                     {"ElmGeomPassoCota", "integer"},
                     {"Observacoes", "memo"}}),
             {}},
            {"PerfilTransversalVert",
             {{"RegistroID", "long"}, {"Distancia", "double"}, {"Cota", "double"}},
             {}}};
    }

    // A linear search by exact name. It returns a reference into tabelas, which becomes invalid if
    // tabelas is reallocated, and it throws for an unknown name.
    TabelaSpec& tabela(const std::string& nome) {
        for (auto& t : tabelas)
            if (t.nome == nome) return t;
        throw std::runtime_error("no table " + nome);
    }

    // nome is quoted here, but rio is pasted raw, so callers pass digits such as "9000" or NUL.
    HidroSpec& estacao(long codigo, const std::string& nome, const std::string& rio) {
        tabela("Estacao").linhas.push_back({std::to_string(codigo), q(nome), rio});
        return *this;
    }
    HidroSpec& rio(long codigo, const std::string& nome) {
        auto& t = tabela("Rio");
        // RegistroID is the next row number. The four flags are 0, basin and sub-basin are 1 and
        // 2, and jurisdiction is null.
        t.linhas.push_back({std::to_string(t.linhas.size() + 1), "0", "0", "0", "0", "1", "2",
                            std::to_string(codigo), q(nome), NUL});
        return *this;
    }

    // One ResumoDescarga row. num is a JSON literal, so either number text or NUL. Stage,
    // discharge, area and velocity are number texts that can likewise be set to NUL.
    struct Med {
        long est;
        std::string num;
        // By default the row is temporary, at level 1, and its other flags are 0.
        int importado = 0, temporario = 1, removido = 0, repetido = 0, nivel = 1;
        std::string data = q("2020-01-15");
        std::string cota = "100", vazao = "10.5", area = "20.25", vel = "0.52";
    };
    HidroSpec& medicao(const Med& m) {
        auto& t = tabela("ResumoDescarga");
        // RegistroID is the row count plus one, so records are numbered 1, 2, 3 in the order of
        // the calls. Tests quote these numbers in expected messages such as "registro 8".
        long reg = static_cast<long>(t.linhas.size()) + 1;
        // Hora is always 09:30, Largura 12.5 and Profundidade 1.1.
        t.linhas.push_back({std::to_string(reg), std::to_string(m.importado),
                            std::to_string(m.temporario), std::to_string(m.removido),
                            std::to_string(m.repetido), std::to_string(m.est),
                            std::to_string(m.nivel), m.data, q("09:30"), m.num, m.cota, m.vazao,
                            m.area, "12.5", m.vel, "1.1"});
        return *this;
    }

    // Unlike Med, the record number is given by the caller, so verticals can refer to it. The
    // defaults are level 2 with every flag 0.
    struct Perf {
        long reg;
        long est;
        std::string lev;
        std::string data = q("2019-05-10");
        int importado = 0, temporario = 0, removido = 0, repetido = 0, nivel = 2;
    };
    HidroSpec& perfil(const Perf& p) {
        // Hora is null, TipoSecao is 2 and NumVerticais is always 3 whatever verticals are added.
        // The axis limits and the note are fixed.
        tabela("PerfilTransversal")
            .linhas.push_back({std::to_string(p.reg), std::to_string(p.importado),
                               std::to_string(p.temporario), std::to_string(p.removido),
                               std::to_string(p.repetido), std::to_string(p.est),
                               std::to_string(p.nivel), p.data, NUL, p.lev, "2", "3", "40.5",
                               "40", "0", "500", "100", "10", q("levantamento de teste")});
        return *this;
    }
    // reg refers to a PerfilTransversal RegistroID. Distance and elevation are doubles and cannot
    // be null here, so null cells must be pushed into the table's rows directly.
    HidroSpec& vertical(long reg, double dist, double cota) {
        tabela("PerfilTransversalVert")
            .linhas.push_back({std::to_string(reg), jsonNum(dist), jsonNum(cota)});
        return *this;
    }

    // Produces {"tables": [...]}, one object per table with name, columns (name, type, optional
    // size) and rows as arrays of the stored cells.
    std::string json() const {
        std::string s = "{\"tables\": [";
        for (size_t i = 0; i < tabelas.size(); ++i) {
            auto& t = tabelas[i];
            s += i ? ",\n" : "\n";
            s += "{\"name\": " + q(t.nome) + ", \"columns\": [";
            for (size_t c = 0; c < t.colunas.size(); ++c) {
                std::string tipo = t.colunas[c].second, tam;
                // "text:50" becomes type "text" with size 50. The size is pasted without quotes,
                // so it must be digits. A type without a colon gets no size key.
                if (auto p = tipo.find(':'); p != std::string::npos) {
                    tam = tipo.substr(p + 1);
                    tipo = tipo.substr(0, p);
                }
                s += (c ? ", " : "") + std::string("{\"name\": ") + q(t.colunas[c].first) +
                     ", \"type\": " + q(tipo) + (tam.empty() ? "" : ", \"size\": " + tam) + "}";
            }
            s += "], \"rows\": [";
            for (size_t l = 0; l < t.linhas.size(); ++l) {
                // Rows start on new lines only for readability, since JSON ignores the whitespace.
                s += l ? ",\n [" : "\n [";
                for (size_t c = 0; c < t.linhas[l].size(); ++c)
                    s += (c ? ", " : "") + t.linhas[l][c];
                s += "]";
            }
            s += "]}";
        }
        return s + "\n]}\n";
    }

    // Writes the .mdb; throws when the writer refuses the table description.
    // The same spec is written once per test program and shared (read only).
    std::filesystem::path build(const TempDir& dir, const std::string& nome = "hidro.mdb") const {
        // Static, so one directory and one cache serve every HidroSpec in the process.
        static TempDir cacheDir;
        // Keyed by the whole JSON text. Equal specs share one file, while a spec changed after a
        // build gets a new file.
        static std::map<std::string, std::filesystem::path> cache;
        const std::string texto = json();
        // dir is ignored, and the file returned lives in cacheDir.
        if (auto it = cache.find(texto); it != cache.end()) return it->second;
        (void)dir;
        // The cache size makes names unique. The first build writes 0hidro.mdb.json and
        // 0hidro.mdb, the next writes 1hidro.mdb.json and 1hidro.mdb.
        auto spec = cacheDir / (std::to_string(cache.size()) + nome + ".json");
        auto out = cacheDir / (std::to_string(cache.size()) + nome);
        writeFile(spec, texto);
        std::string saida;
        // Paths are single-quoted for the shell, and 2>&1 puts the writer's error text into saida
        // for the exception.
        int rc = runCommand("python3 '" + escritorJet().string() + "' '" + spec.string() + "' '" +
                                out.string() + "' 2>&1",
                            &saida);
        // On failure nothing is cached, so a later call with the same spec runs the writer again.
        if (rc != 0) throw std::runtime_error("jet4.py: " + saida);
        cache[texto] = out;
        return out;
    }
    // Public so that tests can add raw rows or change columns directly.
    std::vector<TabelaSpec> tabelas;

private:
    // Goes through shortest from common/numtext.h instead of std::to_string, which would always
    // write six decimals.
    static std::string jsonNum(double v) { return shortest(v); }
};

} // namespace tarvo::test
