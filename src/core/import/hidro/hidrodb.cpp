/*
 * Opens a Hidro database file through BancoJet, checks it against a fixed schema and copies the
 * schema's fields into an in-memory SQLite database; the queries then read only that copy.
 * esquemaHidro is built once and drives both the check and the copy. Each copied table gains an
 * _ordem column that numbers rows in the order they were read, and the queries use it to break
 * ties and to pick the first of repeated codes. NULL columns come back as empty optionals or empty
 * strings.
 */
#include "import/hidro/hidrodb.h"

#include "common/error.h"
#include "import/hidro/jet.h"

namespace tarvo::import::hidro {

namespace {

// SQL column types given to the copied tables.
const char* const INT = "INTEGER";
const char* const REAL = "REAL";
const char* const TEXT = "TEXT";

// The fields of a table whose rows carry a record id and the four import
// status flags, followed by its own fields.
std::vector<CampoHidro> comStatus(Uso usoRegistro, Uso usoStatus,
                                  std::initializer_list<CampoHidro> proprios) {
    // The record id and the four flags come first in these tables; the Uso values decide how
    // strictly their Jet types are checked in abrir.
    std::vector<CampoHidro> c{{"RegistroID", INT, usoRegistro},
                              {"Importado", INT, usoStatus},
                              {"Temporario", INT, usoStatus},
                              {"Removido", INT, usoStatus},
                              {"ImportadoRepetido", INT, usoStatus}};
    // The table's own fields follow the status ones.
    c.insert(c.end(), proprios);
    return c;
}

std::vector<TabelaHidro> criaEsquema() {
    std::vector<TabelaHidro> t;
    t.push_back({"Estacao",
                 {{"Codigo", INT, Uso::Numero},
                  {"Nome", TEXT, Uso::Texto},
                  {"RioCodigo", INT, Uso::Numero}}});
    // Rio's record and status fields use Uso::Nenhum, so any Jet type passes for them.
    t.push_back({"Rio", comStatus(Uso::Nenhum, Uso::Nenhum,
                                  {{"BaciaCodigo", INT, Uso::Nenhum},
                                   {"SubBaciaCodigo", INT, Uso::Nenhum},
                                   {"Codigo", INT, Uso::Numero},
                                   {"Nome", TEXT, Uso::Texto},
                                   {"Jurisdicao", INT, Uso::Nenhum}})});
    t.push_back({"ResumoDescarga", comStatus(Uso::Nenhum, Uso::Numero,
                                             {{"EstacaoCodigo", INT, Uso::Numero},
                                              {"NivelConsistencia", INT, Uso::Numero},
                                              {"Data", REAL, Uso::Data},
                                              {"Hora", REAL, Uso::Nenhum},
                                              {"NumMedicao", REAL, Uso::Numero},
                                              {"Cota", REAL, Uso::Numero},
                                              {"Vazao", REAL, Uso::Numero},
                                              {"AreaMolhada", REAL, Uso::Numero},
                                              {"Largura", REAL, Uso::Nenhum},
                                              {"VelMedia", REAL, Uso::Numero},
                                              {"Profundidade", REAL, Uso::Nenhum}})});
    t.push_back({"PerfilTransversal", comStatus(Uso::Numero, Uso::Numero,
                                                {{"EstacaoCodigo", INT, Uso::Numero},
                                                 {"NivelConsistencia", INT, Uso::Numero},
                                                 {"Data", REAL, Uso::Data},
                                                 {"Hora", REAL, Uso::Nenhum},
                                                 {"NumLevantamento", REAL, Uso::Numero},
                                                 {"TipoSecao", REAL, Uso::Nenhum},
                                                 {"NumVerticais", REAL, Uso::Nenhum},
                                                 {"DistanciaPIPF", REAL, Uso::Nenhum},
                                                 {"EixoXDistMaxima", REAL, Uso::Nenhum},
                                                 {"EixoXDistMinima", REAL, Uso::Nenhum},
                                                 {"EixoYCotaMaxima", REAL, Uso::Nenhum},
                                                 {"EixoYCotaMinima", REAL, Uso::Nenhum},
                                                 {"ElmGeomPassoCota", REAL, Uso::Nenhum},
                                                 {"Observacoes", TEXT, Uso::Nenhum}})});
    // Verticals have no status flags; they belong to a profile through RegistroID.
    t.push_back({"PerfilTransversalVert",
                 {{"RegistroID", INT, Uso::Numero},
                  {"Distancia", REAL, Uso::Numero},
                  {"Cota", REAL, Uso::Numero}}});
    return t;
}

// Whether a Jet column type can carry a field of this use. Nenhum accepts any type, and Numero
// accepts integer, real or boolean columns.
bool serve(Uso u, TipoJet t) {
    switch (u) {
    case Uso::Nenhum: return true;
    case Uso::Numero:
        return t == TipoJet::Inteiro || t == TipoJet::Real || t == TipoJet::Booleano;
    case Uso::Data: return t == TipoJet::DataHora;
    case Uso::Texto: return t == TipoJet::Texto;
    }
    return true;
}

// Names the expected use in the wrong-type message. Nenhum never reaches it, because serve accepts
// every type for Nenhum.
const char* nomeUso(Uso u) {
    switch (u) {
    case Uso::Numero: return "número";
    case Uso::Data: return "data/hora";
    case Uso::Texto: return "texto";
    default: return "";
    }
}

void bindValor(db::Statement& st, int i, const ValorJet& v) {
    switch (v.tipo) {
    case ValorJet::Tipo::Nulo: st.bindNull(i); break;
    case ValorJet::Tipo::Inteiro: st.bind(i, v.inteiro); break;
    case ValorJet::Tipo::Real:
    // A date-time is stored as its real value; optData turns it back through dataDosDias.
    case ValorJet::Tipo::DataHora: st.bind(i, v.real); break;
    case ValorJet::Tipo::Texto: st.bind(i, v.texto); break;
    }
}

std::optional<int64_t> optInt(const db::Statement& st, int c) {
    if (st.isNull(c)) return std::nullopt;
    return st.getInt(c);
}
// getOptDouble already yields nothing for NULL.
std::optional<double> optReal(const db::Statement& st, int c) { return st.getOptDouble(c); }
std::optional<Date> optData(const db::Statement& st, int c) {
    if (st.isNull(c)) return std::nullopt;
    return dataDosDias(st.getDouble(c));
}
// A NULL text becomes an empty string, so it cannot be told apart from a stored empty text.
std::string texto(const db::Statement& st, int c) {
    return st.isNull(c) ? std::string() : st.getText(c);
}

// A station row: code, name, river code, river name, measurements, profiles,
// whether the river is in Rio.
EstacaoHidro lerEstacao(const db::Statement& st) {
    // The columns must be in this order, as the select lists of ado_estacaoHidro and estacao give
    // them.
    EstacaoHidro e;
    e.codigo = st.getInt(0);
    e.nome = texto(st, 1);
    e.RioCodigo = optInt(st, 2);
    e.NomeRio = texto(st, 3);
    e.TotalMedicoes = st.getInt(4);
    e.TotalPontosSecao = st.getInt(5);
    // Column 6 is an SQL 0/1 expression telling whether a river with the station's river code
    // exists.
    e.rioDefinido = st.getInt(6) != 0;
    return e;
}

// The nine leading columns measurements and profiles share: record id, the
// four status flags, station, consistency level, date and time.
template <class Linha>
void lerRegistro(Linha& x, const db::Statement& st, int c) {
    // c is the index of RegistroID in the row; the other eight columns follow it in
    // kColunasMedicaoHidro/kColunasPerfilHidro order.
    x.RegistroID = optInt(st, c + 0);
    x.Importado = optInt(st, c + 1);
    x.Temporario = optInt(st, c + 2);
    x.Removido = optInt(st, c + 3);
    x.ImportadoRepetido = optInt(st, c + 4);
    x.EstacaoCodigo = optInt(st, c + 5);
    x.NivelConsistencia = optInt(st, c + 6);
    x.Data = optData(st, c + 7);
    x.Hora = optReal(st, c + 8);
}

} // namespace

const std::vector<TabelaHidro>& esquemaHidro() {
    // Built on the first call and shared after that.
    static const std::vector<TabelaHidro> e = criaEsquema();
    return e;
}

ArquivoHidro ArquivoHidro::abrir(const std::string& arquivo) {
    BancoJet banco(arquivo);

    // Check everything first, so that one message names all that is missing.
    std::vector<std::string> faltas;
    // A missing table adds its entry and moves on, so the other tables are still checked and one
    // message lists every fault.
    for (auto& t : esquemaHidro()) {
        if (!banco.temTabela(t.nome)) {
            faltas.push_back("falta a tabela \"" + std::string(t.nome) + "\"");
            continue;
        }
        TabelaJet tab = banco.tabela(t.nome);
        std::string ausentes;
        int nAusentes = 0;
        for (auto& c : t.campos) {
            int i = tab.coluna(c.nome);
            // The missing fields of a table are joined into one entry: two missing fields give
            // "não tem os campos \"A\", \"B\"".
            if (i < 0) {
                if (nAusentes++) ausentes += ", ";
                ausentes += "\"";
                ausentes += c.nome;
                ausentes += "\"";
                continue;
            }
            TipoJet tipo = tab.colunas()[static_cast<size_t>(i)].tipo;
            // A present field of the wrong type gets its own entry.
            if (!serve(c.uso, tipo))
                faltas.push_back("o campo \"" + std::string(c.nome) + "\" da tabela \"" +
                                 t.nome + "\" é do tipo " + nomeTipo(tipo) + ", e não " +
                                 nomeUso(c.uso));
        }
        if (nAusentes == 1)
            faltas.push_back("a tabela \"" + std::string(t.nome) + "\" não tem o campo " +
                             ausentes);
        else if (nAusentes > 1)
            faltas.push_back("a tabela \"" + std::string(t.nome) + "\" não tem os campos " +
                             ausentes);
    }
    if (!faltas.empty()) {
        std::string m = "O arquivo \"" + arquivo + "\" não é um banco de dados Hidro utilizável:";
        for (auto& f : faltas) m += "\n- " + f + ";";
        // faltas is not empty here, so m ends in ";", and that last ";" becomes ".".
        m.back() = '.';
        m += "\nNenhum dado foi importado.";
        throw Error(m);
    }

    ArquivoHidro a;
    a.arquivo_ = arquivo;
    a.versao_ = banco.versaoJet();
    a.db_ = db::Database::open(":memory:", true);
    // All tables, rows and indexes are written in one transaction, committed before the copy is
    // returned.
    db::Transaction tr(a.db_);
    for (auto& t : esquemaHidro()) {
        std::string create = "CREATE TABLE " + std::string(t.nome) + " (";
        std::string insert = "INSERT INTO " + std::string(t.nome) + " (";
        std::string valores;
        for (auto& c : t.campos) {
            create += std::string(c.nome) + " " + c.tipoSql + ", ";
            insert += std::string(c.nome) + ", ";
            valores += "?, ";
        }
        // Each table gets the extra _ordem column, so the insert has one more placeholder than
        // there are fields.
        create += "_ordem INTEGER)";
        insert += "_ordem) VALUES (" + valores + "?)";
        a.db_.exec(create);

        TabelaJet tab = banco.tabela(t.nome);
        std::vector<int> cols;
        // Every index is at least 0 here, because a missing field would already have thrown above.
        for (auto& c : t.campos) cols.push_back(tab.coluna(c.nome));
        auto ins = a.db_.prepare(insert);
        int64_t ordem = 0;
        while (tab.proxima()) {
            ins.reset();
            for (size_t i = 0; i < cols.size(); ++i)
                bindValor(ins, static_cast<int>(i) + 1, tab.valor(cols[i]));
            // ordem restarts at 1 for each table and follows the Jet read order.
            ins.bind(static_cast<int>(cols.size()) + 1, ++ordem);
            ins.run();
        }
    }
    // The indexes are created after the rows are in, on the codes the queries join and filter by.
    a.db_.exec(
        "CREATE INDEX rd_estacao ON ResumoDescarga(EstacaoCodigo);"
        "CREATE INDEX pt_estacao ON PerfilTransversal(EstacaoCodigo);"
        "CREATE INDEX pt_registro ON PerfilTransversal(RegistroID);"
        "CREATE INDEX ptv_registro ON PerfilTransversalVert(RegistroID);"
        "CREATE INDEX rio_codigo ON Rio(Codigo);"
        "CREATE INDEX estacao_codigo ON Estacao(Codigo);");
    tr.commit();
    return a;
}

// ------------------------------------------------------------------ queries

std::vector<EstacaoHidro> ArquivoHidro::ado_estacaoHidro() {
    // Lists stations with at least one measurement not marked ImportadoRepetido = 1. In SQL a NULL
    // flag also fails "<> 1", so rows with that flag unset are neither counted nor enough for the
    // exists test. TotalPontosSecao counts PerfilTransversal rows, not verticals. The left join
    // yields a station with no river once, with RioDefinido 0; a river code repeated in Rio yields
    // one row per match.
    auto st = db_.prepare(
        "select e.codigo,e.nome,e.RioCodigo,r.nome as NomeRio,"
        " (select count(*) from resumoDescarga rd where e.codigo=rd.EstacaoCodigo and"
        " importadoRepetido <> 1) as TotalMedicoes,"
        " (select count(*) from PerfilTransversal pt where e.codigo = pt.EstacaoCodigo)"
        " as TotalPontosSecao,"
        " r.Codigo is not null as RioDefinido"
        " from estacao e left join rio r on e.RioCodigo = r.Codigo"
        " where"
        " exists (select 1 from resumoDescarga rd where e.Codigo = rd.estacaoCodigo and"
        " rd.importadorepetido<>1)"
        " order by e.codigo, e._ordem, r._ordem");
    std::vector<EstacaoHidro> r;
    while (st.step()) r.push_back(lerEstacao(st));
    return r;
}

TotaisMedicoes ArquivoHidro::ado_totalMedicoes(int64_t est) {
    auto linha = [](int n, const char* cond, int nivel, const char* nome, bool virgula) {
        return "(select count(*) from resumoDescarga rd" + std::to_string(n) +
               " where estacaoCodigo = e.Codigo and " + cond +
               " and importadoRepetido <> 1  and removido <> 1 and nivelConsistencia=" +
               std::to_string(nivel) + ")  as " + nome + (virgula ? ", " : " ");
    };
    // New means not imported and temporary, permanent means not imported and not temporary, and
    // imported ignores Temporario.
    const char* novo = "importado =0 and temporario =1";
    const char* perm = "importado =0 and temporario =0";
    const char* imp = "importado =1";
    std::string sql = "select " + linha(1, novo, 1, "TotalNovoBruto", true) +
                      linha(2, novo, 2, "TotalNovoConsistido", true) +
                      linha(3, perm, 1, "TotalPermanenteBruto", true) +
                      linha(4, perm, 2, "TotalPermanenteConsistido", true) +
                      linha(5, imp, 1, "TotalImportadoBruto", true) +
                      linha(6, imp, 2, "TotalImportadoConsistido", false) +
                      "from estacao e where Codigo = :est order by e._ordem";
    auto st = db_.prepare(sql);
    st.bind(":est", est);
    TotaisMedicoes t;
    // Only the first station row by _ordem is read. When the code has no station, t keeps its
    // default totals.
    if (st.step()) {
        t.TotalNovoBruto = st.getInt(0);
        t.TotalNovoConsistido = st.getInt(1);
        t.TotalPermanenteBruto = st.getInt(2);
        t.TotalPermanenteConsistido = st.getInt(3);
        t.TotalImportadoBruto = st.getInt(4);
        t.TotalImportadoConsistido = st.getInt(5);
    }
    return t;
}

// The order here fixes the offsets lerMedicaoHidro reads, c+9 to c+15.
const char* const kColunasMedicaoHidro =
    "RegistroID, Importado, Temporario, Removido, ImportadoRepetido, EstacaoCodigo,"
    " NivelConsistencia, Data, Hora, NumMedicao, Cota, Vazao, AreaMolhada, Largura, VelMedia,"
    " Profundidade";

MedicaoHidro lerMedicaoHidro(const db::Statement& st, int c) {
    MedicaoHidro m;
    lerRegistro(m, st, c);
    m.NumMedicao = optReal(st, c + 9);
    m.Cota = optReal(st, c + 10);
    m.Vazao = optReal(st, c + 11);
    m.AreaMolhada = optReal(st, c + 12);
    m.Largura = optReal(st, c + 13);
    m.VelMedia = optReal(st, c + 14);
    m.Profundidade = optReal(st, c + 15);
    return m;
}

// These are 19 columns, so a count appended after them is column 19.
const char* const kColunasPerfilHidro =
    "RegistroID, Importado, Temporario, Removido, ImportadoRepetido, EstacaoCodigo,"
    " NivelConsistencia, Data, Hora, NumLevantamento, TipoSecao, NumVerticais,"
    " DistanciaPIPF, EixoXDistMaxima, EixoXDistMinima, EixoYCotaMaxima, EixoYCotaMinima,"
    " ElmGeomPassoCota, Observacoes";

PerfilHidro lerPerfilHidro(const db::Statement& st, int c) {
    PerfilHidro p;
    lerRegistro(p, st, c);
    p.NumLevantamento = optReal(st, c + 9);
    p.TipoSecao = optReal(st, c + 10);
    p.NumVerticais = optReal(st, c + 11);
    p.DistanciaPIPF = optReal(st, c + 12);
    p.EixoXDistMaxima = optReal(st, c + 13);
    p.EixoXDistMinima = optReal(st, c + 14);
    p.EixoYCotaMaxima = optReal(st, c + 15);
    p.EixoYCotaMinima = optReal(st, c + 16);
    p.ElmGeomPassoCota = optReal(st, c + 17);
    p.Observacoes = st.getOptText(c + 18);
    return p;
}

VerticalHidro lerVerticalHidro(const db::Statement& st, int c) {
    return VerticalHidro{optInt(st, c), optReal(st, c + 1), optReal(st, c + 2)};
}

std::vector<MedicaoHidro> ArquivoHidro::ado_medicaoHidro(int64_t est, int importado,
                                                         int temporario,
                                                         int nivelConsistencia) {
    // Ordered by measurement number, with file order for equal numbers. Unlike ado_totalMedicoes,
    // removed rows are not filtered out here.
    auto st = db_.prepare(std::string("select ") + kColunasMedicaoHidro +
                          " from ResumoDescarga"
                          " where EstacaoCodigo = :est and"
                          " Importado = :importado and"
                          " Temporario = :temporario and"
                          " ImportadoRepetido <> 1 and"
                          " nivelConsistencia = :nivelConsistencia"
                          " order by numMedicao, _ordem");
    st.bind(":est", est).bind(":importado", importado).bind(":temporario", temporario);
    st.bind(":nivelConsistencia", nivelConsistencia);
    std::vector<MedicaoHidro> r;
    while (st.step()) r.push_back(lerMedicaoHidro(st));
    return r;
}

std::vector<PerfilHidro> ArquivoHidro::ado_perfisHidro(int64_t est) {
    // Lists profiles that are neither removed nor repeated and have at least one vertical;
    // TotPontos counts their verticals.
    auto st = db_.prepare(
        std::string("select ") + kColunasPerfilHidro +
        ","
        " (select count(*) from perfilTransversalVert c where a.registroId = c.registroId)"
        " as TotPontos"
        " from perfilTransversal a"
        " where EstacaoCodigo = :est and"
        " removido <> 1 and importadoRepetido <> 1 and"
        " exists (select 1 from perfilTransversalVert b where a.registroId = b.registroId)"
        " order by data, _ordem");
    st.bind(":est", est);
    std::vector<PerfilHidro> r;
    while (st.step()) {
        PerfilHidro p = lerPerfilHidro(st);
        p.TotPontos = st.getInt(19);
        r.push_back(std::move(p));
    }
    return r;
}

namespace {
std::vector<VerticalHidro> leVerticais(db::Statement& st) {
    std::vector<VerticalHidro> r;
    while (st.step()) r.push_back(lerVerticalHidro(st));
    return r;
}
} // namespace

std::vector<VerticalHidro> ArquivoHidro::verticaisDoPerfil(int64_t registroId) {
    auto st = db_.prepare(
        "select RegistroID, Distancia, Cota from PerfilTransversalVert"
        " where RegistroId = :reg order by Distancia, _ordem");
    st.bind(":reg", registroId);
    return leVerticais(st);
}

std::optional<PerfilHidro> ArquivoHidro::perfil(int64_t registroId) {
    // Unlike ado_perfisHidro, this does not filter on the removed or repeated flags and does not
    // require verticals; the first match in file order is taken.
    auto st = db_.prepare(
        std::string("select ") + kColunasPerfilHidro +
        ", (select count(*) from perfilTransversalVert c where a.registroId = c.registroId)"
        " from perfilTransversal a where RegistroID = :reg order by _ordem limit 1");
    st.bind(":reg", registroId);
    if (!st.step()) return std::nullopt;
    PerfilHidro p = lerPerfilHidro(st);
    p.TotPontos = st.getInt(19);
    return p;
}

std::vector<RioHidro> ArquivoHidro::ado_rioHidro() {
    // Every river in file order, repeated codes included.
    auto st = db_.prepare("select Codigo, Nome from Rio order by _ordem");
    std::vector<RioHidro> r;
    while (st.step()) r.push_back(RioHidro{optInt(st, 0), texto(st, 1)});
    return r;
}

std::optional<EstacaoHidro> ArquivoHidro::estacao(int64_t codigo) {
    // Uses the column layout lerEstacao expects. The river name comes from the first matching
    // river in file order. Unlike ado_estacaoHidro, it returns the station even when it has no
    // measurements.
    auto st = db_.prepare(
        "select e.Codigo, e.Nome, e.RioCodigo,"
        " (select r.Nome from Rio r where r.Codigo = e.RioCodigo order by r._ordem limit 1),"
        " (select count(*) from resumoDescarga rd where e.codigo=rd.EstacaoCodigo and"
        " importadoRepetido <> 1),"
        " (select count(*) from PerfilTransversal pt where e.codigo = pt.EstacaoCodigo),"
        " exists (select 1 from Rio r where r.Codigo = e.RioCodigo)"
        " from Estacao e where e.Codigo = :c order by e._ordem limit 1");
    st.bind(":c", codigo);
    if (!st.step()) return std::nullopt;
    return lerEstacao(st);
}

std::optional<std::string> ArquivoHidro::nomeRio(int64_t codigo) {
    // The first river with the code in file order. A NULL name comes back as an empty string, not
    // as nothing.
    auto st = db_.prepare("select Nome from Rio where Codigo = :c order by _ordem limit 1");
    st.bind(":c", codigo);
    if (!st.step()) return std::nullopt;
    return texto(st, 0);
}

} // namespace tarvo::import::hidro
