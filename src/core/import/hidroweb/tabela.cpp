/*
 * Reads one HidroWeb CSV table into a ConteudoTabela. It strips a UTF-8 BOM, looks for the header
 * line among the first 60 lines, picks the table kind from the header's column names and checks
 * the columns that kind needs. It then walks every non-blank line after the header. Each row is
 * split on ';' and wrapped in a LeitorLinha, which finds fields by column name through the header
 * map, and leMedicao, leLevantamento or leCurva builds the record from it. The first bad field
 * throws Error naming file, line and column, every row must carry the first row's station code,
 * and progress is reported in bytes after each row.
 */
#include "import/hidroweb/tabela.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <map>

#include "common/error.h"
#include "common/numtext.h"
#include "import/textscan.h"

namespace tarvo::import::hidroweb {

// The final return only runs for a value outside the three enumerators, and gives an empty name.
const char* nomeTabela(Tabela t) {
    switch (t) {
    case Tabela::Medicoes: return "ResumoDescarga";
    case Tabela::Perfis: return "PerfilTransversal";
    case Tabela::Curvas: return "curvadescarga";
    }
    return "";
}

namespace {

constexpr size_t kLinhasPreambulo = 60; // the header line must come within these

// Splits on every ';' with no quoting. A trailing ';' yields a final empty field, so "a;b;" gives
// three fields, and an empty line still gives one empty field.
std::vector<std::string_view> divide(std::string_view linha) {
    std::vector<std::string_view> out;
    size_t ini = 0;
    for (;;) {
        size_t p = linha.find(';', ini);
        if (p == std::string_view::npos) {
            out.push_back(linha.substr(ini));
            return out;
        }
        out.push_back(linha.substr(ini, p - ini));
        ini = p + 1;
    }
}

// Lines of the text with their 1-based number and the offset right after them.
struct Linha {
    std::string_view texto;
    long numero;
    uint64_t fim;
    bool terminada; // a line break follows
};

class Linhas {
public:
    explicit Linhas(std::string_view t) : t_(t) {}
    // Returns false once pos_ reaches the end, so text ending in '\n' yields no extra empty line.
    // A trailing '\r' is dropped so CRLF files read like LF ones. fim is the offset just past the
    // '\n', or the text size for an unterminated last line; it is where the next line starts and
    // also the byte count handed to progress.
    bool proxima(Linha& l) {
        if (pos_ >= t_.size()) return false;
        size_t p = t_.find('\n', pos_);
        bool term = p != std::string_view::npos;
        size_t fim = term ? p : t_.size();
        std::string_view s = t_.substr(pos_, fim - pos_);
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        l = Linha{s, ++numero_, term ? p + 1 : t_.size(), term};
        pos_ = l.fim;
        return true;
    }

private:
    std::string_view t_;
    size_t pos_ = 0;
    long numero_ = 0;
};

bool vazia(std::string_view s) { return trim(s).empty(); }

struct Cabecalho {
    long linha = 0;
    std::map<std::string, size_t, std::less<>> colunas;
    size_t total = 0;
    std::string ultima; // name of the last column
};

// Tries each early line as a header and stops at the first one naming both EstacaoCodigo and
// NivelConsistencia. Blank names are skipped but still use up a position, so each index is the
// field position in a row. total is one past the last non-blank name: "A;;B;" maps A to 0 and B to
// 2, with total 3. When a name repeats, emplace keeps its first position.
std::optional<Cabecalho> achaCabecalho(std::string_view texto) {
    Linhas ls(texto);
    Linha l;
    for (size_t i = 0; i < kLinhasPreambulo && ls.proxima(l); ++i) {
        auto campos = divide(l.texto);
        Cabecalho c;
        c.linha = l.numero;
        for (size_t k = 0; k < campos.size(); ++k) {
            auto nome = trim(campos[k]);
            if (nome.empty()) continue;
            c.colunas.emplace(std::string(nome), k);
            c.total = k + 1;
            c.ultima = std::string(nome);
        }
        if (c.colunas.count("EstacaoCodigo") && c.colunas.count("NivelConsistencia")) return c;
    }
    return std::nullopt;
}

// The checks run in this order, so a header with Verticais is a survey table even if it also has
// the gauging columns. A gauging table needs NumMedicao plus at least one of Vazao, Cota or
// AreaMolhada.
std::optional<Tabela> tabelaDoCabecalho(const Cabecalho& c) {
    if (c.colunas.count("Verticais")) return Tabela::Perfis;
    if (c.colunas.count("PeriodoValidadeInicio")) return Tabela::Curvas;
    if (c.colunas.count("NumMedicao") &&
        (c.colunas.count("Vazao") || c.colunas.count("Cota") || c.colunas.count("AreaMolhada")))
        return Tabela::Medicoes;
    return std::nullopt;
}

// Text without a leading UTF-8 byte order mark.
std::string_view semBOM(std::string_view t) {
    if (t.size() >= 3 && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    return t;
}

// Holds references to the file name, header and line, so it must not outlive them; lerTabelaTexto
// builds one per row inside the loop. A column missing from the header reads as empty text, which
// numero and inteiro turn into no value.
class LeitorLinha {
public:
    LeitorLinha(const std::string& arquivo, const Cabecalho& c, const Linha& l,
                std::vector<std::string_view> campos)
        : arquivo_(arquivo), cab_(c), linha_(l), campos_(std::move(campos)) {}

    std::string onde(std::string_view coluna) const {
        return localizacao(arquivo_, "linha", linha_.numero, coluna);
    }
    bool tem(const char* coluna) const { return cab_.colunas.count(coluna) != 0; }
    // The column must be in the header, because the find result is used without a check; texto
    // calls tem first.
    size_t indice(const char* coluna) const { return cab_.colunas.find(coluna)->second; }
    std::string_view texto(const char* coluna) const {
        if (!tem(coluna)) return {};
        // The index is below cab_.total, and lerTabelaTexto only builds rows that have at least
        // total fields, so the lookup stays inside campos_.
        return trim(campos_[indice(coluna)]);
    }
    std::optional<double> numero(const char* coluna) const {
        return numeroHidroWeb(texto(coluna), onde(coluna));
    }
    // Accepts only whole values with magnitude up to 2147483647. "3,0" gives 3, "2,5" throws, and
    // an empty field gives no value.
    std::optional<int32_t> inteiro(const char* coluna) const {
        auto v = numero(coluna);
        if (!v) return std::nullopt;
        if (*v != std::floor(*v) || std::fabs(*v) > 2147483647.0)
            throw Error(onde(coluna) + ": " + citado(texto(coluna)) +
                        " não é um número inteiro.");
        return static_cast<int32_t>(*v);
    }
    int nivel() const {
        // An empty level throws here too, so every row needs a level of 1 or 2.
        auto v = inteiro("NivelConsistencia");
        if (!v || (*v != 1 && *v != 2))
            throw Error(onde("NivelConsistencia") + ": " + citado(texto("NivelConsistencia")) +
                        " não é um nível de consistência (1 = bruto, 2 = consistido).");
        return *v;
    }
    Date data(const char* coluna, bool serial) const {
        // Unlike numbers, a date may not be empty: an empty field throws.
        auto d = dataHidroWeb(texto(coluna), serial, onde(coluna));
        if (!d) throw Error(onde(coluna) + ": a data está vazia.");
        return *d;
    }
    std::string hora() const {
        // "01/01/1900 hh:mm:ss": only the time of day counts.
        auto t = texto("Hora");
        // Without a space there is no time and the result is empty. Otherwise the first five
        // characters after the space are kept, so "01/01/1900 07:30:00" gives "07:30".
        auto sp = t.find(' ');
        if (sp == std::string_view::npos) return {};
        auto h = trim(t.substr(sp + 1));
        return std::string(h.substr(0, 5));
    }
    int64_t codigo() const {
        auto t = texto("EstacaoCodigo");
        // The code must be a positive integer; empty text, zero, negatives and non-numbers all
        // throw.
        auto v = parseInteger(t);
        if (!v || *v <= 0)
            throw Error(onde("EstacaoCodigo") + ": " + citado(t) + " não é um código de estação.");
        return *v;
    }
    // Fields from a column to the end of the line.
    std::vector<std::string_view> resto(size_t desde) const {
        // A starting index at or past the field count gives no fields.
        if (desde >= campos_.size()) return {};
        return {campos_.begin() + static_cast<long>(desde), campos_.end()};
    }

private:
    const std::string& arquivo_;
    const Cabecalho& cab_;
    const Linha& linha_;
    std::vector<std::string_view> campos_;
};

void exigeColunas(const std::string& arquivo, const Cabecalho& c,
                  std::initializer_list<const char*> nomes) {
    // Names are checked in the order given, so the error names the first missing one; the location
    // is the header line.
    for (const char* n : nomes)
        if (!c.colunas.count(n))
            throw Error(localizacao(arquivo, "linha", c.linha, "") + ": falta a coluna " + n +
                        " na linha de títulos.");
}

// Only the level and the date are required; every other field may be empty or its column absent,
// leaving no value.
Medicao leMedicao(const LeitorLinha& r, long linha) {
    Medicao m;
    m.linha = linha;
    m.nivel = r.nivel();
    m.data = r.data("Data", false);
    m.hora = r.hora();
    m.numero = r.inteiro("NumMedicao");
    m.cota = r.numero("Cota");
    m.vazao = r.numero("Vazao");
    m.area = r.numero("AreaMolhada");
    m.largura = r.numero("Largura");
    m.velocidade = r.numero("VelMedia");
    m.profundidade = r.numero("Profundidade");
    return m;
}

Levantamento leLevantamento(const LeitorLinha& r, long linha, const Cabecalho& c) {
    Levantamento v;
    v.linha = linha;
    v.nivel = r.nivel();
    v.data = r.data("Data", false);
    v.hora = r.hora();
    v.numero = r.inteiro("NumLevantamento");
    if (auto t = r.inteiro("TipoSecao")) v.tipoSecao = *t;
    v.largura = r.numero("DistanciaPIPF");
    // The Verticais field runs to the end of the line: "x;z;|x;z;|...".
    auto campos = r.resto(c.colunas.find("Verticais")->second);
    std::string qual = "levantamento de " + v.data.display() +
                       (v.numero ? " n.º " + std::to_string(*v.numero) : std::string());
    const std::string onde = r.onde("Verticais") + " (" + qual + ")";
    // divide split the pairs at their ';', so the fields are joined back with ';' before the pairs
    // are parsed.
    std::string resto;
    for (size_t k = 0; k < campos.size(); ++k) {
        if (k) resto += ';';
        resto += campos[k];
    }
    std::vector<std::pair<double, double>> pares;
    std::string_view t = resto;
    // Each chunk before a '|' must split into exactly three fields with a blank third, which is
    // the pair's own trailing ';'. "1,0;100;|2,0;95;|" gives (1, 100) and (2, 95). Non-blank text
    // after the last '|' throws, because barra is npos.
    while (!vazia(t)) {
        auto barra = t.find('|');
        auto par = t.substr(0, barra);
        auto f = divide(par);
        auto mal = [&] {
            return Error(onde + ": esperava pares \"distância;cota;|\" e encontrou " +
                         citado(par) + " no par " + std::to_string(pares.size() + 1) + ".");
        };
        if (barra == std::string_view::npos || f.size() != 3 || !vazia(f[2])) throw mal();
        auto x = numeroHidroWeb(f[0], onde);
        auto z = numeroHidroWeb(f[1], onde);
        if (!x || !z) throw mal();
        pares.emplace_back(*x, *z);
        t.remove_prefix(barra + 1);
    }
    // The pairs must form cumulative prefixes: six pairs A, A B, A B C give the verticals A B C,
    // while four pairs fail because 4 is not 1+2+…+n.
    auto ultimos = ultimoPrefixo(pares);
    if (!ultimos)
        throw Error(onde + ": os " + std::to_string(pares.size()) +
                    " pares não seguem a forma acumulada (prefixos de 1, 2, ..., n verticais).");
    // NumVerticais is checked only when it is given, and it must equal the decoded count.
    if (auto n = r.inteiro("NumVerticais"); n && *n != static_cast<int32_t>(ultimos->size()))
        throw Error(onde + ": o campo traz " + std::to_string(ultimos->size()) +
                    " verticais e NumVerticais diz " + std::to_string(*n) + ".");
    for (auto& [x, z] : *ultimos) v.verticais.push_back(Vertical{x, z});
    return v;
}

// Validity dates also accept day serials. The end may equal the start but not come before it, and
// TipoCurva must be 1 (equation) or 2 (table). The coefficients are read for both kinds, but they
// are only required for equation curves.
Curva leCurva(const LeitorLinha& r, long linha, const Cabecalho& c) {
    Curva k;
    k.linha = linha;
    k.nivel = r.nivel();
    k.inicio = r.data("PeriodoValidadeInicio", true);
    k.fim = r.data("PeriodoValidadeFim", true);
    if (k.fim < k.inicio)
        throw Error(r.onde("PeriodoValidadeFim") + ": o fim da validade (" + k.fim.display() +
                    ") vem antes do início (" + k.inicio.display() + ").");
    k.cotaMin = r.numero("CotaMinima");
    k.cotaMax = r.numero("CotaMaxima");
    auto tipo = r.inteiro("TipoCurva");
    if (!tipo || (*tipo != 1 && *tipo != 2))
        throw Error(r.onde("TipoCurva") + ": " + citado(r.texto("TipoCurva")) +
                    " não é um tipo de curva (1 = equação, 2 = tabela).");
    k.tipoCurva = *tipo;
    k.numero = std::string(r.texto("NumeroCurva"));
    k.a = r.numero("CoefA");
    k.h0 = r.numero("CoefH0");
    k.n = r.numero("CoefN");
    k.a0 = r.numero("CoefA0");
    k.a1 = r.numero("CoefA1");
    k.a2 = r.numero("CoefA2");
    k.a3 = r.numero("CoefA3");
    k.passo = r.numero("TabelaPassoCota");
    if (k.tipoCurva == 1) {
        auto eq = r.inteiro("TipoEquacao");
        if (!eq || *eq < 1 || *eq > 4)
            throw Error(r.onde("TipoEquacao") + ": " + citado(r.texto("TipoEquacao")) +
                        " não é um tipo de equação (1 a 4).");
        k.tipoEquacao = *eq;
        // Calling falta always throws, so each check below ends the row at the first missing
        // coefficient.
        auto falta = [&](const char* col) {
            throw Error(r.onde(col) + ": a curva de equação não traz este coeficiente.");
        };
        // Type 1 is the power form and needs a, h0 and n. Types 2 to 4 need a0 and a1, type 3 also
        // needs a2, and type 4 needs a2 and a3.
        if (*eq == 1) {
            if (!k.a) falta("CoefA");
            if (!k.h0) falta("CoefH0");
            if (!k.n) falta("CoefN");
        } else {
            if (!k.a0) falta("CoefA0");
            if (!k.a1) falta("CoefA1");
            if (*eq >= 3 && !k.a2) falta("CoefA2");
            if (*eq == 4 && !k.a3) falta("CoefA3");
        }
    } else {
        // The discharges follow the last column, again as cumulative prefixes.
        std::vector<double> valores;
        const std::string onde = r.onde("TabelaPassoCota") + " (tabela da curva " + k.numero + ")";
        // The discharges are the fields after the header's last column. Blank fields give no value
        // and are dropped, so the trailing ';' adds nothing. With no values the table decodes to
        // an empty list, since zero items pass ultimoPrefixo.
        for (auto f : r.resto(c.total))
            if (auto v = numeroHidroWeb(f, onde)) valores.push_back(*v);
        auto tab = ultimoPrefixo(valores);
        if (!tab)
            throw Error(onde + ": os valores da tabela não seguem a forma acumulada.");
        k.tabela = *tab;
    }
    return k;
}

} // namespace

// One decimal comma is turned into '.', and a second comma throws. A '.' is also accepted as the
// decimal point, but "1.234,5" becomes "1.234.5" and throws because from_chars stops early. A
// leading '+' is skipped. The whole text must be consumed, and exponents, nan and inf are rejected
// through the letter check. For example "12,5" gives 12.5 and "+3" gives 3.
std::optional<double> numeroHidroWeb(std::string_view campo, const std::string& onde) {
    auto t = trim(campo);
    if (t.empty()) return std::nullopt;
    std::string s(t);
    bool virgula = false;
    for (char& ch : s)
        if (ch == ',') {
            if (virgula) throw Error(onde + ": " + citado(t) + " não é um número válido.");
            virgula = true;
            ch = '.';
        }
    double v = 0;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || !std::isfinite(v) || s.find_first_of("eEnN") != std::string::npos)
        throw Error(onde + ": " + citado(t) + " não é um número válido.");
    return v;
}

std::optional<Date> dataHidroWeb(std::string_view campo, bool aceitaSerial,
                                 const std::string& onde) {
    auto t = trim(campo);
    if (t.empty()) return std::nullopt;
    // Text without '/' is read as a spreadsheet day serial, but only when serials are allowed;
    // otherwise it goes to the date parser and throws there.
    if (aceitaSerial && t.find('/') == std::string_view::npos) {
        auto s = parseInteger(t);
        // 1 (1899-12-31) to 2958465 (9999-12-31), as spreadsheets allow.
        if (!s || *s < 1 || *s > 2958465)
            throw Error(onde + ": " + citado(t) + " não é uma data nem um número de dia válido.");
        return Date::fromSerial(static_cast<long>(*s));
    }
    // Only the part before the first space is parsed, so a date followed by a time works; the
    // result must be a valid calendar date.
    auto sp = t.find(' ');
    auto dia = t.substr(0, sp);
    auto d = Date::fromDisplay(dia);
    if (!d || !d->valid())
        throw Error(onde + ": " + citado(t) + " não é uma data válida (dd/mm/aaaa).");
    return d;
}

std::optional<Tabela> identificaTabela(const std::string& texto, std::string* outra) {
    auto c = achaCabecalho(semBOM(texto));
    if (!c) {
        if (outra) *outra = "sem linha de títulos";
        return std::nullopt;
    }
    auto t = tabelaDoCabecalho(*c);
    // When the header is found but the table is not recognised, outra lists the column names at
    // field positions 2 to 5, in the map's alphabetical order. When the table is recognised, outra
    // is left untouched.
    if (!t && outra) {
        std::string cols;
        for (auto& [n, i] : c->colunas)
            if (i >= 2 && i < 6) cols += (cols.empty() ? "" : ", ") + n;
        *outra = "colunas " + cols;
    }
    return t;
}

ConteudoTabela lerTabela(std::istream& in, const std::string& arquivo,
                         const ProgressoBytes& progresso) {
    std::string texto;
    bool falhou = false;
    try {
        // The whole stream is read into memory. An ios_base::failure, or a stream left bad after
        // reading, becomes an Error naming the file.
        texto.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        falhou = true;
    }
    if (falhou || in.bad()) throw Error("Não foi possível ler o arquivo \"" + arquivo + "\".");
    return lerTabelaTexto(std::move(texto), arquivo, progresso);
}

ConteudoTabela lerTabelaTexto(std::string textoInteiro, const std::string& arquivo,
                              const ProgressoBytes& progresso) {
    const std::string_view texto = semBOM(textoInteiro);
    // bom is 3 when a BOM was stripped and 0 otherwise. Offsets in the stripped text are shifted
    // by it so that progress counts bytes of the original text: a row ending at offset 100 reports
    // 103.
    const uint64_t bom = textoInteiro.size() - texto.size();
    auto cab = achaCabecalho(texto);
    if (!cab)
        throw Error("Arquivo \"" + arquivo +
                    "\": não é uma tabela do HidroWeb (não há a linha de títulos com "
                    "EstacaoCodigo e NivelConsistencia nas primeiras " +
                    std::to_string(kLinhasPreambulo) + " linhas).");
    auto tab = tabelaDoCabecalho(*cab);
    if (!tab) {
        std::string outra;
        // Runs again only to get the description for the message.
        identificaTabela(std::string(texto), &outra);
        throw Error(localizacao(arquivo, "linha", cab->linha, "") +
                    ": é uma tabela do HidroWeb que não é lida aqui (" + outra +
                    "); use ResumoDescarga, PerfilTransversal ou curvadescarga.");
    }
    switch (*tab) {
    case Tabela::Medicoes:
        exigeColunas(arquivo, *cab, {"Data", "NumMedicao", "Cota", "Vazao"});
        break;
    case Tabela::Perfis:
        exigeColunas(arquivo, *cab, {"Data"});
        // leLevantamento reads Verticais up to the end of each row, which only works if it is the
        // last column.
        if (cab->ultima != "Verticais")
            throw Error(localizacao(arquivo, "linha", cab->linha, "") +
                        ": a coluna Verticais deveria ser a última.");
        break;
    case Tabela::Curvas:
        exigeColunas(arquivo, *cab,
                     {"PeriodoValidadeFim", "CotaMaxima", "CotaMinima", "TipoCurva", "NumeroCurva",
                      "TipoEquacao", "CoefA", "CoefH0", "CoefN"});
        break;
    }

    ConteudoTabela r;
    r.tabela = *tab;
    r.arquivo = arquivo;
    r.tamanho = textoInteiro.size();
    Linhas ls(texto);
    Linha l;
    // Consumes lines up to and including the header, because the header line is read before the
    // loop test fails on it.
    while (ls.proxima(l) && l.numero < cab->linha) {}
    std::optional<long> linhaCodigo;
    while (ls.proxima(l)) {
        if (vazia(l.texto)) continue;
        auto campos = divide(l.texto);
        const char fim = l.texto.back();
        // A row counts as cut short when it has fewer fields than the header spans, or when it
        // ends with neither ';' nor '|'. The column named is the one at the position of the row's
        // last field, capped at the header's last position; with a five-column header, a
        // three-field row names the column at position 2. If no named column sits at that
        // position, the column part of the message stays empty.
        if (campos.size() < cab->total || (fim != ';' && fim != '|')) {
            size_t falta = std::min(campos.size() == 0 ? 0 : campos.size() - 1, cab->total - 1);
            std::string coluna;
            for (auto& [n, i] : cab->colunas)
                if (i == falta) coluna = n;
            throw Error(localizacao(arquivo, "linha", l.numero, coluna) +
                        ": a linha termina no meio (o arquivo parece cortado ou não é uma "
                        "tabela do HidroWeb).");
        }
        LeitorLinha rl(arquivo, *cab, l, std::move(campos));
        const int64_t codigo = rl.codigo();
        // The first row fixes the station, and its line is kept for the mismatch message; a table
        // with no rows keeps code 0.
        if (!linhaCodigo) {
            r.codigo = codigo;
            linhaCodigo = l.numero;
        } else if (codigo != r.codigo) {
            throw Error(rl.onde("EstacaoCodigo") + ": estação " + std::to_string(codigo) +
                        ", mas a linha " + std::to_string(*linhaCodigo) + " é da estação " +
                        std::to_string(r.codigo) + "; o arquivo deve trazer uma só estação.");
        }
        switch (*tab) {
        case Tabela::Medicoes: r.medicoes.push_back(leMedicao(rl, l.numero)); break;
        case Tabela::Perfis: r.levantamentos.push_back(leLevantamento(rl, l.numero, *cab)); break;
        case Tabela::Curvas: r.curvas.push_back(leCurva(rl, l.numero, *cab)); break;
        }
        if (progresso) progresso(bom + l.fim);
    }
    // A final call always reports the full size including the BOM, even when there were no rows or
    // progress already reached the end.
    if (progresso) progresso(r.tamanho);
    return r;
}

} // namespace tarvo::import::hidroweb
