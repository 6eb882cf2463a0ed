#include "import/fileimport.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "import/cop.h"
#include "import/rsm.h"
#include "import/sec.h"
#include "import/textscan.h"
#include "common/numtext.h"

namespace tarvo::import {

const ComandoImportacao& comando(Formato f) {
    switch (f) {
    case Formato::COP: return kComandoCOP;
    case Formato::SEC: return kComandoSEC;
    case Formato::RSM: return kComandoRSM;
    }
    return kComandoCOP;
}

namespace {


// Opens the file and runs a reader on it; a reading fault says that nothing
// was changed.
template <typename Leitor> auto leArquivo(const std::string& arquivo, Leitor ler) {
    std::error_code ec;
    std::ifstream in;
    if (!std::filesystem::is_directory(arquivo, ec)) in.open(arquivo, std::ios::binary);
    if (!in.is_open()) throw Error("Não foi possível abrir o arquivo \"" + arquivo + "\".");
    try {
        return ler(in, arquivo);
    } catch (const Error& e) {
        throw Error(e.what() + std::string(kNadaAlterado), e.caption());
    }
}

// Progress by bytes of the file, reported only when the percent changes.
class Progresso {
public:
    Progresso(const ImportHooks& h, uint64_t total) : hooks_(h), total_(total) { informa(0); }
    void bytes(uint64_t lidos) {
        informa(total_ == 0 ? 100 : static_cast<int>(lidos * 100 / total_));
    }
    void fim() { informa(100); }

private:
    void informa(int p) {
        if (p == ultimo_ || !hooks_.progress) return;
        ultimo_ = p;
        hooks_.progress(p);
    }
    const ImportHooks& hooks_;
    uint64_t total_;
    int ultimo_ = -1;
};

// Finds the station of a code, or has it created through the hook.
// Nothing when the user gave up.
std::optional<int64_t> estacaoDoCodigo(db::TDM& dm, int64_t codigo, bool sempreNova,
                                       const std::string& descricao, const char* caption,
                                       const ImportHooks& hooks, ImportResult& r) {
    if (!sempreNova) {
        if (auto e = dm.estacaoPorCodigo(codigo)) return e->IdEstacao;
    }
    if (!hooks.novaEstacao) {
        if (sempreNova && codigo == 0)
            throw Error("O arquivo traz o código de estação 0, que sempre pede uma estação nova.");
        throw Error("A estação de código " + std::to_string(codigo) +
                    " não existe no banco de dados.");
    }
    auto id = hooks.novaEstacao(PedidoEstacao{codigo, descricao, caption});
    if (id) r.estacaoCriada = true;
    return id;
}

// The station an import goes to (estacaoDoCodigo) put in the result; false,
// the result marked cancelled, when the user gave up.
bool estacaoDaImportacao(db::TDM& dm, int64_t codigo, bool sempreNova,
                         const std::string& descricao, const char* caption,
                         const ImportHooks& hooks, ImportResult& r) {
    auto id = estacaoDoCodigo(dm, codigo, sempreNova, descricao, caption, hooks, r);
    if (!id) {
        r.cancelado = true;
        return false;
    }
    r.idEstacao = *id;
    return true;
}

ImportResult resultado(int64_t codigo) {
    ImportResult r;
    r.codigo = codigo;
    r.caption = std::to_string(codigo);
    return r;
}

void conclui(ImportResult& r, long inseridos) {
    r.inseridos = inseridos;
    r.mensagem = kTotalInseridos + std::to_string(inseridos);
}

// The database refused a row (disk full, a locked file...): the transaction
// rolls back as the exception leaves, and the message says where it stopped.
// A refusal by a constraint or trigger keeps the schema's own words.
[[noreturn]] void recusada(const std::string& arquivo, const char* unidade, long onde,
                           const db::SqlError& e) {
    throw Error(localizacao(arquivo, unidade, onde, "") +
                ": o banco de dados recusou a gravação (" +
                (e.isConstraint() ? std::string(e.what()) : db::TextoErroSql(e)) + ")." + kNadaAlterado);
}

struct LinhaMedida {
    long onde;
    const char* unidade;
    double numero;
    Date data;
    double cota, vazao, area, velocidade;
    uint64_t fim;
};

// Shows the plan through the hook; false, the result marked cancelled, when
// the user refused it.
bool confirmaPlano(const ImportHooks& hooks, ImportResult& r) {
    if (!hooks.confirmaPlano || hooks.confirmaPlano(r.plano)) return true;
    r.cancelado = true;
    return false;
}

// The rows of the plan as they are written, with where each was read and the
// bytes of the file read once it is.
template <typename Registro>
std::vector<LinhaMedida> linhasDoPlano(const PlanoImportacao& p, const std::vector<Registro>& regs,
                                       const char* unidade, long Registro::*onde) {
    std::vector<LinhaMedida> r;
    r.reserve(p.gravar.size());
    for (auto& g : p.gravar) {
        const auto& x = regs[g.indice];
        r.push_back(LinhaMedida{x.*onde, unidade, g.numero, x.data, x.cota, x.vazao, x.area,
                                x.velocidade, x.fim});
    }
    return r;
}

// Deletes the station's measurements and inserts the new ones, in one
// transaction (a savepoint of the import's, which commits it).
long gravaMedidas(db::TDM& dm, int64_t est, const std::vector<LinhaMedida>& linhas,
                  const std::string& arquivo, Progresso& prog) {
    auto& d = dm.db();
    db::Transaction t(d);
    d.prepare("DELETE FROM Medida WHERE Estacao = :est").bind(":est", est).run();
    auto ins = d.prepare(
        "INSERT INTO Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade,"
        " Ponto_obrigatorio) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    long n = 0;
    for (auto& m : linhas) {
        ins.reset();
        ins.bind(1, static_cast<double>(est)).bind(2, m.numero);
        ins.bind(3, m.data.iso()).bind(4, m.cota).bind(5, m.vazao).bind(6, m.area);
        ins.bind(7, m.velocidade);
        try {
            ins.run();
        } catch (const db::SqlError& e) {
            if (e.code() != SQLITE_CONSTRAINT_UNIQUE && e.code() != SQLITE_CONSTRAINT_PRIMARYKEY)
                recusada(arquivo, m.unidade, m.onde, e);
            auto k = db::keyViolation(db::PostError::Table::Medida);
            throw db::PostError(db::PostError::Table::Medida,
                                std::string(k.what()) + "\n" +
                                    localizacao(arquivo, m.unidade, m.onde, "") +
                                    ": medição número " + shortest(m.numero) + "." +
                                    kNadaAlterado,
                                k.caption());
        }
        ++n;
        prog.bytes(m.fim);
    }
    t.commit();
    prog.fim();
    return n;
}

} // namespace

ImportResult ImportaDadosCOP(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks) {
    ArquivoCOP a = leArquivo(
        arquivo, [](std::istream& in, const std::string& nome) { return lerCOP(in, nome); });
    ImportResult r = resultado(a.codigo);
    std::vector<LinhaPlano> lidas;
    lidas.reserve(a.medicoes.size());
    for (auto& m : a.medicoes)
        lidas.push_back(LinhaPlano{"linha " + std::to_string(m.linha), m.numero, m.data, m.cota,
                                   m.vazao, m.area, m.velocidade});
    r.plano = montaPlano(lidas);
    if (!confirmaPlano(hooks, r)) return r;
    // A station created for the file is written in the import's transaction.
    db::Transaction t(dm.db());
    if (!estacaoDaImportacao(dm, a.codigo, false, kDescricaoNovaEstacao + std::to_string(a.codigo),
                             kCaptionNovaEstacao, hooks, r))
        return r;
    auto linhas = linhasDoPlano(r.plano, a.medicoes, "linha", &MedicaoCOP::linha);
    Progresso prog(hooks, a.tamanho);
    conclui(r, gravaMedidas(dm, r.idEstacao, linhas, arquivo, prog));
    t.commit();
    return r;
}

ImportResult ImportaDadosRSM(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks) {
    ArquivoRSM a = leArquivo(arquivo, lerRSM);
    ImportResult r = resultado(a.codigo);
    std::vector<LinhaPlano> lidas;
    lidas.reserve(a.registros.size());
    for (auto& g : a.registros)
        lidas.push_back(LinhaPlano{"registro " + std::to_string(g.registro), g.numero, g.data,
                                   g.cota, g.vazao, g.area, g.velocidade});
    r.plano = montaPlano(lidas);
    if (!confirmaPlano(hooks, r)) return r;
    // A station created for the file is written in the import's transaction.
    db::Transaction t(dm.db());
    if (!estacaoDaImportacao(dm, a.codigo, false,
                             db::cutText(kDescricaoNovaEstacao + a.codigoTexto, 23),
                             kCaptionNovaEstacaoRSM, hooks, r))
        return r;
    auto linhas = linhasDoPlano(r.plano, a.registros, "registro", &RegistroRSM::registro);
    Progresso prog(hooks, a.tamanho);
    conclui(r, gravaMedidas(dm, r.idEstacao, linhas, arquivo, prog));
    t.commit();
    return r;
}

ImportResult ImportaDadosSEC(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks) {
    ArquivoSEC a = leArquivo(arquivo, lerSEC);
    ImportResult r = resultado(a.codigo);
    // A station created for the file is written in the import's transaction.
    auto& d = dm.db();
    db::Transaction t(d);
    if (!estacaoDaImportacao(dm, a.codigo, a.codigo == 0,
                             kDescricaoNovaEstacao + std::to_string(a.codigo),
                             kCaptionNovaEstacao, hooks, r))
        return r;
    const int64_t id = r.idEstacao;
    Progresso prog(hooks, a.tamanho);
    d.prepare("DELETE FROM Ponto WHERE Estacao = :est").bind(":est", id).run();
    auto ins = d.prepare("INSERT INTO Ponto (Estacao, X, Y, Perfil) VALUES (?, ?, ?, NULL)");
    // stored in distance order (a survey written out of order included);
    // points at the same distance keep the file's order
    std::stable_sort(a.pontos.begin(), a.pontos.end(),
                     [](const auto& p1, const auto& p2) { return p1.x < p2.x; });
    long n = 0;
    uint64_t lidos = 0;
    for (auto& p : a.pontos) {
        ins.reset();
        ins.bind(1, static_cast<double>(id)).bind(2, p.x).bind(3, p.y);
        try {
            ins.run();
        } catch (const db::SqlError& e) {
            recusada(arquivo, "linha", p.linha, e);
        }
        ++n;
        lidos = std::max(lidos, static_cast<uint64_t>(p.fim));
        prog.bytes(lidos);
    }
    t.commit();
    prog.fim();
    conclui(r, n);
    return r;
}

ImportResult importaDados(Formato f, db::TDM& dm, const std::string& arquivo,
                          const ImportHooks& hooks) {
    switch (f) {
    case Formato::COP: return ImportaDadosCOP(dm, arquivo, hooks);
    case Formato::SEC: return ImportaDadosSEC(dm, arquivo, hooks);
    case Formato::RSM: return ImportaDadosRSM(dm, arquivo, hooks);
    }
    return {};
}

} // namespace tarvo::import
