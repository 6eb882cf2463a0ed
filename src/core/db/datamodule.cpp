/*
 * Wraps one SQLite connection per data directory and offers typed reads and writes over the
 * Estacao, Medida, Ponto, Rio, Medida_obr, curva_default and Curva_oficial tables. open checks and
 * prepares the file before the connection is stored. Every query reaches the connection through
 * db(), which throws while nothing is open. Writes to Estacao, Medida, Rio and curva_default run
 * inside posting, which turns a constraint failure into that table's PostError. Free helpers
 * format algorithm descriptions, check segment defaults, cut UTF-8 text and read Medida rows.
 */
#include "db/datamodule.h"

#include <cmath>
#include <fstream>

#include "common/numtext.h"
#include "db/schema.h"

namespace tarvo::db {

const char* const kMedidaColumns =
    "Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio, Id_medida";

// Medida gets the numbering message. Estacao, Rio and CurvaDefault all get the station-code
// message.
PostError keyViolation(PostError::Table t) {
    if (t == PostError::Table::Medida)
        return PostError(t, "Já existe medida com esta numeração!", "Erro!");
    return PostError(t, "Já existe estação com este código!", "Erro!");
}

std::string descricao_algoritmo(double algoritmo, double parm) {
    if (algoritmo == 1) {
        double r = std::nearbyint(parm); // default rounding mode: halves to even
        // Negative zero compares equal to 0 and is replaced by +0.0, so the text never depends on
        // the sign of zero. For example, parm -0.4 rounds to -0.0 and becomes 0, while 2.5 gives 2
        // and 3.5 gives 4.
        return "Potencial (QELM), h0=" + shortest(r == 0 ? 0.0 : r);
    }
    // Any algorithm other than 1, including 0, is described as polynomial.
    return "Polinomial, grau " + shortest(parm);
}

std::string validarCurvaDefault(int algoritmo, double parm) {
    if (algoritmo != 1 && algoritmo != 2) return "Deve ser selecionado um algoritmo para o trecho";
    // The degree is checked only for algorithm 2; the power law accepts any parm.
    if (algoritmo == 2 && (parm < 1 || parm > 8))
        return "O grau para o algoritmo polinomial deve estar entre 1 e 8";
    return {};
}

std::string cutText(const std::string& s, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // A byte counts as a character unless it is a UTF-8 continuation byte (10xxxxxx). For
        // "ação" with n = 2, the lead byte of ã is reached with chars already 2, so the text is
        // cut before it, giving "aç" without splitting a character.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == n) return s.substr(0, i);
            ++chars;
        }
    }
    // A text of n characters or fewer comes back whole.
    return s;
}

// c is the index of the first of the nine columns, so a query may place other columns before them.
Medida readMedida(const Statement& st, int c) {
    Medida m;
    m.Estacao = st.getDouble(c + 0);
    m.Numero = st.getDouble(c + 1);
    // A NULL Data leaves m.Data at its default. Area and Velocidade are read as optional, and the
    // other columns are read as present.
    if (auto t = st.getOptText(c + 2)) m.Data = Date::fromIso(*t);
    m.Cota = st.getDouble(c + 3);
    m.Vazao = st.getDouble(c + 4);
    m.Area = st.getOptDouble(c + 5);
    m.Velocidade = st.getOptDouble(c + 6);
    m.Ponto_obrigatorio = st.getDouble(c + 7);
    m.Id_medida = st.getInt(c + 8);
    return m;
}

namespace {
std::optional<std::string> isoOrNull(const std::optional<Date>& d) {
    if (!d) return std::nullopt;
    return d->iso();
}
} // namespace

void TDM::open(const std::filesystem::path& dataDir) {
    // Closing first means a failed open leaves the module closed rather than still on the previous
    // directory.
    close();
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec))
        throw Error("O diretório de dados \"" + dataDir.string() + "\" não existe.");
    auto file = dataDir / kFileName;
    bool exists = std::filesystem::exists(file, ec);
    if (exists) {
        // Check the header before SQLite touches the file, so a foreign file is left alone.
        std::ifstream in(file, std::ios::binary);
        // Reads 16 bytes but compares the first 15, the header text without its terminating byte.
        // A zero-length file skips the test.
        char head[16] = {};
        in.read(head, 16);
        bool empty = in.gcount() == 0;
        if (!empty && std::string(head, 15) != "SQLite format 3")
            throw Error("O arquivo \"" + file.string() +
                        "\" não é um banco de dados válido do Curva Tarvo.");
    }
    Database d;
    try {
        // The flag is true only when no file was found before the header check.
        d = Database::open(file.string(), !exists);
        d.exec("PRAGMA journal_mode=WAL");
        // A file without the schema is accepted only when sqlite_master lists no objects at all. A
        // database holding other tables is refused rather than given these tables.
        if (!hasSchema(d)) {
            auto st = d.prepare("SELECT count(*) FROM sqlite_master");
            st.step();
            if (st.getInt(0) != 0)
                throw Error("O arquivo \"" + file.string() +
                            "\" não contém as tabelas do Curva Tarvo.");
            createSchema(d);
        }
        // updateSchema runs on every open, for a new file and an existing one alike.
        updateSchema(d);
    } catch (const SqlError& e) {
        throw Error("Não foi possível abrir o banco de dados \"" + file.string() + "\": " + TextoErroSql(e) +
                    ".");
    }
    // The connection and directory are stored only after every step above has succeeded.
    db_ = std::move(d);
    dir_ = dataDir;
}

void TDM::close() {
    db_.close();
    dir_.clear();
}

Database& TDM::db() {
    // Every query method reaches the connection here, so each one throws this Error while the
    // module is closed.
    if (!db_.isOpen()) throw Error("Nenhum diretório de dados está aberto.");
    return db_;
}

template <typename F> auto TDM::posting(PostError::Table t, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const SqlError& e) {
        // Any constraint failure, not only a duplicate key, becomes the table's key message. Other
        // SQL errors propagate as SqlError.
        if (e.isConstraint()) throw keyViolation(t);
        throw;
    }
}

// ------------------------------------------------------------ shared queries

std::vector<EstacaoLista> TDM::qu_estacao1() {
    // One statement instead of two count queries per row; the counts use the
    // station indexes of Medida and Ponto.
    auto st = db().prepare(
        "SELECT e.IdEstacao, e.Rio, e.Codigo, e.Ordem, e.Descricao, r.Nome,"
        " (SELECT p.Perfil FROM Ponto p WHERE p.Estacao = e.IdEstacao AND p.Perfil IS NOT NULL"
        "  LIMIT 1),"
        " (SELECT count(*) FROM Medida m WHERE m.Estacao = e.IdEstacao),"
        " (SELECT count(*) FROM Ponto p WHERE p.Estacao = e.IdEstacao)"
        " FROM Estacao e LEFT JOIN Rio r ON e.Rio = r.IdRio ORDER BY e.Codigo");
    std::vector<EstacaoLista> out;
    while (st.step()) {
        EstacaoLista r;
        r.IdEstacao = st.getInt(0);
        // Rio is optional, and the LEFT JOIN keeps stations with no matching river.
        r.Rio = st.getOptDouble(1);
        r.Codigo = st.getInt(2);
        r.Ordem = st.getOptDouble(3);
        r.Descricao = st.getText(4);
        r.nome = st.getText(5);
        // perfil is the Perfil of one of the station's points with a non-null Perfil, with no
        // order chosen. It is absent when no point has one.
        r.perfil = st.getOptDouble(6);
        r.total_medida = st.getInt(7);
        r.total_secao = st.getInt(8);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<Ponto> TDM::qu_ponto1(int64_t est) {
    auto st = db().prepare(
        "SELECT Estacao, X, Y, IdPonto, Perfil FROM Ponto WHERE Estacao = :est"
        " ORDER BY X, IdPonto");
    st.bind(":est", est);
    std::vector<Ponto> out;
    while (st.step())
        out.push_back(Ponto{st.getDouble(0), st.getDouble(1), st.getDouble(2), st.getInt(3),
                            st.getOptDouble(4)});
    return out;
}

std::vector<Medida> TDM::qu_medida1(int64_t est) {
    auto st = db().prepare(std::string("SELECT ") +
                           "m.Estacao, m.Numero, m.Data, m.Cota, m.Vazao, m.Area, m.Velocidade,"
                           " m.Ponto_obrigatorio, m.Id_medida, e.Descricao"
                           " FROM Medida m, Estacao e"
                           " WHERE m.Estacao = :est AND e.IdEstacao = m.Estacao"
                           " ORDER BY m.Numero");
    st.bind(":est", est);
    std::vector<Medida> out;
    while (st.step()) {
        // readMedida takes columns 0 to 8, and the station description follows as column 9. The
        // inner join drops measurements whose station row is missing.
        Medida m = readMedida(st);
        m.descricao = st.getText(9);
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<MedidaObr> TDM::qu_medida2(int64_t est) {
    auto st = db().prepare("SELECT mo.Estacao, mo.Numero, mo.Cota, mo.Vazao, mo.Peso, e.Descricao"
                           " FROM Medida_obr mo, Estacao e"
                           " WHERE mo.Estacao = :est AND e.IdEstacao = mo.Estacao");
    st.bind(":est", est);
    std::vector<MedidaObr> out;
    while (st.step())
        out.push_back(MedidaObr{st.getDouble(1), st.getDouble(0), st.getDouble(2), st.getDouble(3),
                                st.getDouble(4), st.getText(5)});
    return out;
}

std::vector<Rio> TDM::qu_rio1() {
    auto st = db().prepare("SELECT IdRio, Nome FROM Rio ORDER BY Nome");
    std::vector<Rio> out;
    while (st.step()) out.push_back(Rio{st.getDouble(0), st.getText(1)});
    return out;
}

std::optional<DadosEstacaoAtual> TDM::quDadosEstacaoAtual(int64_t estacao) {
    // The inner join with Medida means a station with no measurements returns nothing, just as an
    // unknown id does. The aggregates cover all of the station's measurements.
    auto st = db().prepare(
        "SELECT e.IdEstacao, e.Codigo, e.Descricao, r.IdRio, r.Nome,"
        " count(m.Id_medida), min(m.Cota), max(m.Cota), min(m.Vazao), max(m.Vazao),"
        " min(m.Data), max(m.Data)"
        " FROM Estacao e JOIN Medida m ON e.IdEstacao = m.Estacao"
        " LEFT JOIN Rio r ON e.Rio = r.IdRio"
        " WHERE e.IdEstacao = :estacao"
        " GROUP BY e.IdEstacao, e.Codigo, e.Descricao, r.IdRio, r.Nome");
    st.bind(":estacao", estacao);
    if (!st.step()) return std::nullopt;
    DadosEstacaoAtual d;
    d.idEstacao = st.getInt(0);
    d.codigo = st.getInt(1);
    d.descricao = st.getText(2);
    // A station without a river gets idRio 0.
    d.idRio = st.getOptDouble(3).value_or(0.0);
    d.nome_rio = st.getText(4);
    d.total_medida = st.getInt(5);
    d.min_cota = st.getDouble(6);
    d.max_cota = st.getDouble(7);
    d.min_vazao = st.getDouble(8);
    d.max_vazao = st.getDouble(9);
    // min and max over Data compare the stored ISO text, which sorts in date order. The aggregates
    // skip NULL dates.
    if (auto t = st.getOptText(10)) d.min_data = Date::fromIso(*t);
    if (auto t = st.getOptText(11)) d.max_data = Date::fromIso(*t);
    return d;
}

void TDM::qu_DeletePonto(int64_t est) {
    db().prepare("DELETE FROM Ponto WHERE Estacao = :est").bind(":est", est).run();
}

void TDM::qu_DeleteMedida(int64_t est) {
    db().prepare("DELETE FROM Medida WHERE Estacao = :est").bind(":est", est).run();
}

// ------------------------------------------------------------ Estacao

static Estacao readEstacao(const Statement& st) {
    return Estacao{st.getInt(0), st.getOptDouble(1), st.getInt(2), st.getOptDouble(3),
                   st.getText(4)};
}

std::optional<Estacao> TDM::estacaoPorId(int64_t id) {
    auto st = db().prepare(
        "SELECT IdEstacao, Rio, Codigo, Ordem, Descricao FROM Estacao WHERE IdEstacao = ?");
    st.bind(1, id);
    if (!st.step()) return std::nullopt;
    return readEstacao(st);
}

std::optional<Estacao> TDM::estacaoPorCodigo(int64_t codigo) {
    auto st = db().prepare(
        "SELECT IdEstacao, Rio, Codigo, Ordem, Descricao FROM Estacao WHERE Codigo = ?");
    st.bind(1, codigo);
    if (!st.step()) return std::nullopt;
    return readEstacao(st);
}

int64_t TDM::insertEstacao(const Estacao& e) {
    return posting(PostError::Table::Estacao, [&] {
        auto st = db().prepare(
            "INSERT INTO Estacao (Rio, Codigo, Ordem, Descricao) VALUES (?, ?, ?, ?)");
        // Descricao is cut to 30 characters before binding. The database assigns IdEstacao, which
        // comes back through lastInsertId.
        st.bind(1, e.Rio).bind(2, e.Codigo).bind(3, e.Ordem).bind(4, cutText(e.Descricao, 30));
        st.run();
        return db().lastInsertId();
    });
}

void TDM::updateEstacao(const Estacao& e) {
    posting(PostError::Table::Estacao, [&] {
        auto st = db().prepare(
            "UPDATE Estacao SET Rio = ?, Codigo = ?, Ordem = ?, Descricao = ? WHERE IdEstacao = ?");
        st.bind(1, e.Rio).bind(2, e.Codigo).bind(3, e.Ordem).bind(4, cutText(e.Descricao, 30));
        st.bind(5, e.IdEstacao);
        st.run();
    });
}

void TDM::deleteEstacao(int64_t id) {
    // commit is reached only after all four deletes have run.
    Transaction t(db());
    qu_DeletePonto(id);
    qu_DeleteMedida(id);
    // Curva_oficial is matched with the id bound as a double, unlike the other three deletes.
    db().prepare("DELETE FROM Curva_oficial WHERE Estacao = ?").bind(1, static_cast<double>(id)).run();
    db().prepare("DELETE FROM Estacao WHERE IdEstacao = ?").bind(1, id).run();
    t.commit();
}

// ------------------------------------------------------------ Medida

std::optional<Medida> TDM::medidaPorId(int64_t idMedida) {
    auto st = db().prepare(std::string("SELECT ") + kMedidaColumns +
                           " FROM Medida WHERE Id_medida = ?");
    st.bind(1, idMedida);
    if (!st.step()) return std::nullopt;
    return readMedida(st);
}

int64_t TDM::insertMedida(const Medida& m) {
    return posting(PostError::Table::Medida, [&] {
        auto st = db().prepare(
            "INSERT INTO Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade,"
            " Ponto_obrigatorio) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        // Id_medida is left for the database to assign, and a missing date is bound as NULL
        // through isoOrNull.
        st.bind(1, m.Estacao).bind(2, m.Numero).bind(3, isoOrNull(m.Data)).bind(4, m.Cota);
        st.bind(5, m.Vazao).bind(6, m.Area).bind(7, m.Velocidade).bind(8, m.Ponto_obrigatorio);
        st.run();
        return db().lastInsertId();
    });
}

void TDM::updateMedida(const Medida& m) {
    posting(PostError::Table::Medida, [&] {
        auto st = db().prepare(
            "UPDATE Medida SET Estacao = ?, Numero = ?, Data = ?, Cota = ?, Vazao = ?, Area = ?,"
            " Velocidade = ?, Ponto_obrigatorio = ? WHERE Id_medida = ?");
        st.bind(1, m.Estacao).bind(2, m.Numero).bind(3, isoOrNull(m.Data)).bind(4, m.Cota);
        st.bind(5, m.Vazao).bind(6, m.Area).bind(7, m.Velocidade).bind(8, m.Ponto_obrigatorio);
        st.bind(9, m.Id_medida);
        st.run();
    });
}

void TDM::deleteMedida(int64_t idMedida) {
    db().prepare("DELETE FROM Medida WHERE Id_medida = ?").bind(1, idMedida).run();
}

// ------------------------------------------------------------ Ponto

int64_t TDM::insertPonto(const Ponto& p) {
    // Ponto writes are not wrapped in posting, so a constraint failure here arrives as a raw
    // SqlError.
    auto st = db().prepare("INSERT INTO Ponto (Estacao, X, Y, Perfil) VALUES (?, ?, ?, ?)");
    st.bind(1, p.Estacao).bind(2, p.X).bind(3, p.Y).bind(4, p.Perfil);
    st.run();
    return db().lastInsertId();
}

void TDM::updatePonto(const Ponto& p) {
    auto st = db().prepare("UPDATE Ponto SET Estacao = ?, X = ?, Y = ?, Perfil = ? WHERE IdPonto = ?");
    st.bind(1, p.Estacao).bind(2, p.X).bind(3, p.Y).bind(4, p.Perfil).bind(5, p.IdPonto);
    st.run();
}

void TDM::deletePonto(int64_t idPonto) {
    db().prepare("DELETE FROM Ponto WHERE IdPonto = ?").bind(1, idPonto).run();
}

// ------------------------------------------------------------ Rio

std::optional<Rio> TDM::rioPorId(double idRio) {
    auto st = db().prepare("SELECT IdRio, Nome FROM Rio WHERE IdRio = ?");
    st.bind(1, idRio);
    if (!st.step()) return std::nullopt;
    return Rio{st.getDouble(0), st.getText(1)};
}

void TDM::insertRio(const Rio& r) {
    posting(PostError::Table::Rio, [&] {
        // IdRio comes from the caller, so repeating an existing one raises the Rio key message.
        db().prepare("INSERT INTO Rio (IdRio, Nome) VALUES (?, ?)")
            .bind(1, r.IdRio)
            .bind(2, cutText(r.Nome, 30))
            .run();
    });
}

void TDM::updateRio(const Rio& r) {
    // This update is not wrapped in posting. Only Nome changes, and the row is found by IdRio.
    db().prepare("UPDATE Rio SET Nome = ? WHERE IdRio = ?")
        .bind(1, cutText(r.Nome, 30))
        .bind(2, r.IdRio)
        .run();
}

// ------------------------------------------------------------ Medida_obr

void TDM::insertMedidaObr(const MedidaObr& m) {
    auto st = db().prepare(
        "INSERT INTO Medida_obr (Numero, Estacao, Cota, Vazao, Peso) VALUES (?, ?, ?, ?, ?)");
    st.bind(1, m.Numero).bind(2, m.Estacao).bind(3, m.Cota).bind(4, m.Vazao).bind(5, m.Peso);
    st.run();
}

// ------------------------------------------------------------ curva_default

std::vector<CurvaDefault> TDM::curvasDefault() {
    auto st = db().prepare("SELECT Trecho, Cor, Algoritmo, Parm FROM curva_default ORDER BY Trecho");
    std::vector<CurvaDefault> out;
    while (st.step())
        out.push_back(CurvaDefault{st.getDouble(0), st.getDouble(1), st.getDouble(2), st.getDouble(3)});
    return out;
}

std::optional<CurvaDefault> TDM::curvaDefault(double trecho) {
    auto st = db().prepare("SELECT Trecho, Cor, Algoritmo, Parm FROM curva_default WHERE Trecho = ?");
    st.bind(1, trecho);
    if (!st.step()) return std::nullopt;
    return CurvaDefault{st.getDouble(0), st.getDouble(1), st.getDouble(2), st.getDouble(3)};
}

void TDM::insertCurvaDefault(const CurvaDefault& c) {
    posting(PostError::Table::CurvaDefault, [&] {
        db().prepare("INSERT INTO curva_default (Trecho, Cor, Algoritmo, Parm) VALUES (?, ?, ?, ?)")
            .bind(1, c.Trecho).bind(2, c.Cor).bind(3, c.Algoritmo).bind(4, c.Parm).run();
    });
}

// trechoAntigo finds the row, so a segment can be renumbered. Moving it to a number already in use
// raises the CurvaDefault key message.
void TDM::updateCurvaDefault(const CurvaDefault& c, double trechoAntigo) {
    posting(PostError::Table::CurvaDefault, [&] {
        db().prepare("UPDATE curva_default SET Trecho = ?, Cor = ?, Algoritmo = ?, Parm = ?"
                     " WHERE Trecho = ?")
            .bind(1, c.Trecho).bind(2, c.Cor).bind(3, c.Algoritmo).bind(4, c.Parm)
            .bind(5, trechoAntigo).run();
    });
}

void TDM::deleteCurvaDefault(double trecho) {
    db().prepare("DELETE FROM curva_default WHERE Trecho = ?").bind(1, trecho).run();
}

} // namespace tarvo::db

namespace tarvo::db {

void TDM::salvarCurvaDefault(const CurvaDefault& c) {
    CurvaDefault row = c;
    // Both values are truncated toward zero before the lookup and the write; for example, Trecho
    // 2.9 is saved as 2 and Parm -1.5 as -1.
    row.Trecho = std::trunc(c.Trecho);
    row.Parm = std::trunc(c.Parm);
    // Whether a row exists for the truncated Trecho decides between update and insert, and the
    // update matches the row by that same Trecho.
    if (curvaDefault(row.Trecho))
        updateCurvaDefault(row, row.Trecho);
    else
        insertCurvaDefault(row);
}

} // namespace tarvo::db
