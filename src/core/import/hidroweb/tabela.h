#pragma once
// Reader of the CSV tables of a HidroWeb "Estações Convencionais" download:
// gauging summaries (ResumoDescarga), cross-section surveys
// (PerfilTransversal) and the agency's rating curves (curvadescarga).
//
// The files as served: ISO-8859-1 (UTF-8 with or without BOM also read), a
// free-text preamble, then a header line of column names, ';' between
// fields, decimal comma, dates "dd/mm/yyyy", times "01/01/1900 hh:mm:ss",
// validity periods as dates or spreadsheet day serials, a trailing ';'.
// The header line is found by its column names and columns are taken by name,
// so their order and the presence of columns we do not use may vary.
//
// Nothing here touches the database.
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"

namespace tarvo::import::hidroweb {

enum class Tabela { Medicoes, Perfis, Curvas };

// Name of a table as the user knows it ("ResumoDescarga", ...).
const char* nomeTabela(Tabela t);

// One row of ResumoDescarga.
struct Medicao {
    long linha = 0;                       // line of the file
    int nivel = 0;                        // 1 bruto, 2 consistido
    Date data;
    std::string hora;                     // "hh:mm", empty when not given
    std::optional<int32_t> numero;        // NumMedicao
    std::optional<double> cota;           // cm
    std::optional<double> vazao;          // m3/s
    std::optional<double> area;           // m2
    std::optional<double> largura;        // m
    std::optional<double> velocidade;     // m/s
    std::optional<double> profundidade;   // m
};

struct Vertical {
    double distancia = 0; // m from the initial point
    double cota = 0;      // bed elevation on the gauge datum, cm
};

// One row of PerfilTransversal: one survey.
struct Levantamento {
    long linha = 0;
    int nivel = 0;
    Date data;
    std::string hora;
    std::optional<int32_t> numero;        // NumLevantamento
    std::optional<int> tipoSecao;         // 1 régua, 2 medição
    std::optional<double> largura;        // DistanciaPIPF, m
    std::vector<Vertical> verticais;      // in file order
};

// One row of curvadescarga: one segment of an official curve.
struct Curva {
    long linha = 0;
    int nivel = 0;
    Date inicio, fim;                     // validity period, both days included
    std::optional<double> cotaMin, cotaMax; // cm
    int tipoCurva = 1;                    // 1 equação, 2 tabela
    std::string numero;                   // NumeroCurva as given ("02/03", "01/")
    std::optional<int> tipoEquacao;       // 1 potência, 2 linear, 3 parabólica, 4 cúbica
    std::optional<double> a, h0, n;       // power: Q = a (H - h0)^n, H and h0 in m
    std::optional<double> a0, a1, a2, a3; // polynomial in H (m)
    std::optional<double> passo;          // TabelaPassoCota, cm
    std::vector<double> tabela;           // discharges of a table curve (tipoCurva 2)
};

// What one CSV table holds.
struct ConteudoTabela {
    Tabela tabela = Tabela::Medicoes;
    std::string arquivo;                  // name used in messages
    int64_t codigo = 0;                   // EstacaoCodigo (0 when the table has no rows)
    std::vector<Medicao> medicoes;
    std::vector<Levantamento> levantamentos;
    std::vector<Curva> curvas;
    uint64_t tamanho = 0;                 // bytes of the text
};

// Bytes read so far of the current table (for progress by bytes).
using ProgressoBytes = std::function<void(uint64_t lidos)>;

// Which of our tables a CSV holds, judged by its header line; nothing when the
// header line is not found or belongs to another table (daily stages, water
// quality...). `outra` gets a short description of what was seen.
std::optional<Tabela> identificaTabela(const std::string& texto, std::string* outra = nullptr);

// Reads a whole table. `arquivo` names it in the messages. Throws tarvo::Error
// naming the file, the line and the column of the first fault: no header line,
// a table we do not read, a row cut short, a bad number or date, rows of
// different stations, a Verticais field that breaks the cumulative layout.
ConteudoTabela lerTabela(std::istream& in, const std::string& arquivo,
                         const ProgressoBytes& progresso = {});
ConteudoTabela lerTabelaTexto(std::string texto, const std::string& arquivo,
                              const ProgressoBytes& progresso = {});

// ---- pieces of the reader, open for tests and other readers of these files

// "12,5" -> 12.5; empty text -> nothing; anything else throws with `onde`.
std::optional<double> numeroHidroWeb(std::string_view campo, const std::string& onde);
// "dd/mm/yyyy" (optionally followed by a time) or a day serial ("41545").
std::optional<Date> dataHidroWeb(std::string_view campo, bool aceitaSerial,
                                 const std::string& onde);
// Decodes a cumulative field: for n items it holds the prefixes of length
// 1..n one after the other. Returns the last n items, or nothing when the
// items do not follow that layout.
template <class T>
std::optional<std::vector<T>> ultimoPrefixo(const std::vector<T>& itens) {
    size_t n = 0, total = 0;
    while (total < itens.size()) total += ++n;
    if (total != itens.size()) return std::nullopt;
    const size_t inicioUltimo = total - n;
    size_t pos = 0;
    for (size_t k = 1; k <= n; ++k)
        for (size_t i = 0; i < k; ++i, ++pos)
            if (!(itens[pos] == itens[inicioUltimo + i])) return std::nullopt;
    return std::vector<T>(itens.begin() + static_cast<long>(inicioUltimo), itens.end());
}

} // namespace tarvo::import::hidroweb
