/*
 * Validates and stores rivers and stations typed by hand, and reduces a station's data to a number
 * that changes when the data does. conferirNomeRio checks a river name, trimmed and compared
 * case-insensitively, and criarRio and renomearRio refuse to write when it reports a problem.
 * marcaDadosEstacao serializes the station row and its ordinary measurements into text and hashes
 * that text.
 */
#include "entry/cadastro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "common/numtext.h"

namespace tarvo::entry {

namespace {
constexpr size_t kMaxNome = 30;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "ação" is 6
// bytes but 4 characters.
size_t caracteres(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Lower case for the comparison of names: ASCII letters and the accented
// Latin-1 capitals (two UTF-8 bytes, 0xC3 0x80..0x9E).
std::string minusculas(const std::string& s) {
    std::string r = s;
    for (size_t i = 0; i < r.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(r[i]);
        // Only ASCII bytes go through tolower, so the bytes of multi-byte characters are never
        // changed one by one.
        if (c < 0x80) {
            r[i] = static_cast<char>(std::tolower(c));
        } else if (c == 0xC3 && i + 1 < r.size()) {
            unsigned char d = static_cast<unsigned char>(r[i + 1]);
            // Moves the second byte from the capital range into the lower-case range by adding
            // 0x20. The ++i then skips that byte, so it is not examined again as a lead byte.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return r;
}
} // namespace

// Checks the name after trimming and measures its length in characters, not bytes. The river
// idProprio is skipped, so renaming a river to its own name, or to the same name in another letter
// case, passes.
std::string conferirNomeRio(db::TDM& dm, const std::string& nome, std::optional<double> idProprio) {
    const std::string n(trim(nome));
    if (n.empty()) return "Digite o nome do rio.";
    if (caracteres(n) > kMaxNome)
        return "O nome do rio \"" + n + "\" tem mais de 30 caracteres.";
    const std::string chave = minusculas(n);
    for (const auto& r : dm.qu_rio1())
        if ((!idProprio || r.IdRio != *idProprio) && minusculas(std::string(trim(r.Nome))) == chave)
            return "Já existe um rio com o nome \"" + r.Nome + "\".";
    return {};
}

// The new key is one below the smallest key, and never higher than -1. With keys {5, 12}: min(0,
// 5) - 1 = -1. With {-1, -3, 7}: -4. With an empty table, value_or gives 0, so -1. floor handles a
// fractional key: -2.5 gives -4.
double criarRio(db::TDM& dm, const std::string& nome) {
    if (auto msg = conferirNomeRio(dm, nome); !msg.empty()) throw Error(msg, "Erro");
    auto st = dm.db().prepare("SELECT min(IdRio) FROM Rio");
    st.step();
    double menor = st.getOptDouble(0).value_or(0.0);
    double id = std::min(0.0, std::floor(menor)) - 1;
    dm.insertRio(db::Rio{id, std::string(trim(nome))});
    return id;
}

// Checks that the river exists before checking the name, so a vanished river is reported as such
// and not as a name problem.
void renomearRio(db::TDM& dm, double idRio, const std::string& nome) {
    if (!dm.rioPorId(idRio)) throw Error("O rio escolhido não existe mais.", "Erro");
    if (auto msg = conferirNomeRio(dm, nome, idRio); !msg.empty()) throw Error(msg, "Erro");
    dm.updateRio(db::Rio{idRio, std::string(trim(nome))});
}

// Only an empty name and an unknown river are checked here.
int64_t criarEstacao(db::TDM& dm, int64_t codigo, const std::string& nome,
                     std::optional<double> idRio) {
    const std::string n(trim(nome));
    if (n.empty()) throw Error("Digite o nome da estação.", "Erro");
    if (idRio && !dm.rioPorId(*idRio))
        throw Error("O rio " + shortest(*idRio) + " não existe neste diretório de dados.", "Erro");
    db::Estacao e;
    e.Codigo = codigo;
    e.Descricao = n;
    e.Rio = idRio;
    return dm.insertEstacao(e);
}

// Builds one text: a line "code|name|river", then one line per ordinary measurement with its six
// fields joined by ';'. NULL becomes '-', the date is kept as stored text and numbers go through
// shortest. Rows are ordered by Numero and then Id_medida, so the same data always gives the same
// text. Rows with a nonzero Ponto_obrigatorio are left out.
std::size_t marcaDadosEstacao(db::TDM& dm, int64_t idEstacao) {
    auto e = dm.estacaoPorId(idEstacao);
    if (!e) return 0;
    std::string t = std::to_string(e->Codigo) + '|' + e->Descricao + '|' +
                    (e->Rio ? shortest(*e->Rio) : std::string("-")) + '\n';
    auto st = dm.db().prepare(
        "SELECT Numero, Data, Cota, Vazao, Area, Velocidade FROM Medida"
        " WHERE Estacao = ? AND (Ponto_obrigatorio IS NULL OR Ponto_obrigatorio = 0)"
        " ORDER BY Numero, Id_medida");
    st.bind(1, idEstacao);
    auto campo = [&](int c) {
        if (st.isNull(c)) return std::string("-");
        return c == 1 ? st.getText(c) : shortest(st.getDouble(c));
    };
    while (st.step()) {
        for (int c = 0; c < 6; ++c) t += campo(c) + ';';
        t += '\n';
    }
    return std::hash<std::string>{}(t) | 1; // never 0, the mark of a missing station
}

} // namespace tarvo::entry
