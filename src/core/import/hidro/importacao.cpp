/*
 * Copies Hidro data into the local database: measurement lists into Medida, the verticals of a
 * profile into Ponto, and the river table into Rio. Each copy opens a db::Transaction on the local
 * database and calls estacaoLocal to find or create the station. It then deletes the station's old
 * rows and inserts the new ones; commit is reached only after every write has succeeded.
 * Measurement copies build their plan with montaPlano and ask confirmaPlano before the transaction
 * is opened. Profile copies end in copiaVerticais, and importaLevantamento first picks one profile
 * by survey number, date and level.
 */
#include "import/hidro/importacao.h"

#include <algorithm>
#include <map>

#include "common/error.h"
#include "import/fileimport.h"
#include "common/numtext.h"

namespace tarvo::import::hidro {

namespace {


// Reports progress after each row: position * 100 / count, cut.
class Progresso {
public:
    // Worked example: with 3 rows, linha(1), linha(2) and linha(3) report 33, 66 and 100, because
    // integer division cuts the fraction.
    Progresso(const HidroHooks& h, size_t total) : hooks_(h), total_(total) {}
    void linha(size_t posicao) {
        // The check on total_ keeps the division from dividing by zero when there are no rows.
        if (!hooks_.progress || total_ == 0) return;
        hooks_.progress(static_cast<int>(posicao * 100 / total_));
    }

private:
    // Only a reference is held, so the HidroHooks object must outlive the Progresso.
    const HidroHooks& hooks_;
    size_t total_;
};

// Finds the local station of a Hidro code or creates it, with its river when
// the local table lacks it. Runs inside the caller's transaction.
// Returns false when the hook gave up.
bool estacaoLocal(db::TDM& dm, ArquivoHidro& h, int64_t codigo, ResultadoHidro& r,
                  const HidroHooks& hooks) {
    // The Hidro station must exist even when the local one does; otherwise this throws before
    // anything is written.
    auto eh = h.estacao(codigo);
    if (!eh)
        throw Error("A estação de código " + std::to_string(codigo) +
                    " não está na tabela Estacao do arquivo \"" + h.arquivo() + "\".");
    // Code and name are filled in before any return, so a cancelled result still names the
    // station.
    r.codigo = codigo;
    r.nomeEstacao = eh->nome;
    // A local station with the same code is reused as it is, and its river is not checked.
    if (auto local = dm.estacaoPorCodigo(codigo)) {
        r.idEstacao = local->IdEstacao;
        return true;
    }
    // When the hook is given, it replaces the default creation entirely, and no river is created
    // here.
    if (hooks.novaEstacao) {
        auto id = hooks.novaEstacao(*eh);
        if (!id) {
            r.cancelado = true;
            return false;
        }
        r.idEstacao = *id;
        r.estacaoCriada = true;
        return true;
    }
    db::Estacao e;
    e.Codigo = codigo;
    e.Descricao = db::cutText(eh->nome, 30);
    if (eh->RioCodigo) {
        // The Hidro river code becomes the local IdRio. ImportaDadosRio uses the same mapping, so
        // a later river import renames this row instead of adding another.
        double idRio = static_cast<double>(*eh->RioCodigo);
        e.Rio = idRio;
        if (!dm.rioPorId(idRio)) {
            auto nome = h.nomeRio(*eh->RioCodigo);
            // A code missing from the Hidro Rio table still gets a local river, named
            // kSemRioDefinido.
            dm.insertRio(db::Rio{idRio, nome ? *nome : std::string(kSemRioDefinido)});
            r.rioCriado = true;
        }
    }
    r.idEstacao = dm.insertEstacao(e);
    r.estacaoCriada = true;
    return true;
}

std::string numeroTexto(double n) { return shortest(n); }

// The confirmation of a copy that stored `n` records: "<total><code> <name>: n".
void confirmaTotal(ResultadoHidro& r, const char* total, int64_t codigo, long n) {
    // Worked example: kMsgTotalEstacao, code 123, name "X" and n = 5 give "Total de registros para
    // a estação 123 X: 5".
    r.inseridos = n;
    r.mensagem = total + std::to_string(codigo) + " " + r.nomeEstacao + ": " +
                 std::to_string(r.inseridos);
    r.caption = kCaptionConfirmacao;
    r.caixa = Caixa::Confirmacao;
}

// A missing date is bound as NULL rather than as text.
std::optional<std::string> isoOuNulo(const std::optional<Date>& d) {
    if (!d) return std::nullopt;
    return d->iso();
}

// The survey a vertical belongs to, for messages: its description when the
// record is in PerfilTransversal, else the record id alone.
std::string nomePerfil(ArquivoHidro& h, std::optional<int64_t> registro) {
    if (!registro) return "perfil sem registro";
    if (auto p = h.perfil(*registro)) return "perfil de " + descricaoPerfil(*p);
    return "perfil de registro " + std::to_string(*registro);
}

// The verticals are taken by value because they are sorted here. The caller's transaction t may
// already hold a station made by estacaoLocal. Every path either commits t or throws.
ResultadoHidro copiaVerticais(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                              std::vector<VerticalHidro> verticais, db::Transaction& t,
                              ResultadoHidro& r, const HidroHooks& hooks) {
    auto& d = dm.db();
    // A vertical without distance or elevation has no place in the section;
    // storing it as 0, or leaving it out, would change the area and the
    // wetted perimeter the section gives. Refused before anything is written.
    std::map<std::optional<int64_t>, long> incompletas;
    for (auto& v : verticais)
        if (!v.Distancia || !v.Cota) ++incompletas[v.RegistroID];
    if (!incompletas.empty()) {
        std::string m = "Arquivo \"" + h.arquivo() + "\", estação " + std::to_string(codigo) + ":";
        for (auto& [reg, n] : incompletas)
            m += "\n- " + nomePerfil(h, reg) + ": " + std::to_string(n) +
                 (n == 1 ? " vertical sem distância ou sem cota"
                         : " verticais sem distância ou sem cota");
        // The throw comes before the Ponto delete, and t is not committed.
        throw Error(m + "." + kNadaAlterado);
    }
    // Dereferencing is sound only because incomplete verticals were refused above. Equal distances
    // keep their input order: distances 5a, 2, 5b become 2, 5a, 5b.
    std::stable_sort(verticais.begin(), verticais.end(),
                     [](const VerticalHidro& a, const VerticalHidro& b) {
                         return *a.Distancia < *b.Distancia;
                     });
    if (verticais.empty()) {
        // Nothing to copy: the station's cross-section stays as it was.
        t.commit();
        r.semRegistros = true;
        r.mensagem = kMsgSemPontos;
        r.caption = kCaptionConfirmacao;
        r.caixa = Caixa::Confirmacao;
        return r;
    }
    // Every Ponto row of the station goes, whatever profile it came from, before the new rows are
    // inserted.
    d.prepare("delete from ponto where estacao = :est").bind(":est", r.idEstacao).run();
    auto ins = d.prepare("INSERT INTO Ponto (Estacao, X, Y, Perfil) VALUES (?, ?, ?, ?)");
    Progresso prog(hooks, verticais.size());
    size_t pos = 0;
    for (auto& v : verticais) {
        ins.reset();
        // The Perfil column takes the vertical's RegistroID, or NULL when it has none.
        ins.bind(1, static_cast<double>(r.idEstacao)).bind(2, v.Distancia).bind(3, v.Cota);
        if (v.RegistroID)
            ins.bind(4, static_cast<double>(*v.RegistroID));
        else
            ins.bindNull(4);
        ins.run();
        prog.linha(++pos);
    }
    t.commit();
    confirmaTotal(r, kMsgTotalSecao, codigo, static_cast<long>(verticais.size()));
    (void)h;
    return r;
}

} // namespace

// parametrosDoGrupo turns the situation and consistency into the three filters of
// ado_medicaoHidro. The group's name is passed on for use in messages.
ResultadoHidro importaMedicoes(db::TDM& dm, ArquivoHidro& h, int64_t codigo, Situacao s,
                               Consistencia c, const HidroHooks& hooks) {
    const ParametrosGrupo p = parametrosDoGrupo(s, c);
    const auto linhas = h.ado_medicaoHidro(codigo, p.importado, p.temporario, p.nivelConsistencia);
    return importaListaMedicoes(dm, h, codigo, linhas,
                                std::string("grupo ") + nomeSituacao(s) + " " +
                                    nomeConsistencia(c),
                                hooks);
}

ResultadoHidro importaListaMedicoes(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                    const std::vector<MedicaoHidro>& linhas,
                                    const std::string& grupo, const HidroHooks& hooks) {

    std::vector<LinhaPlano> lidas;
    lidas.reserve(linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        const auto& m = linhas[i];
        // Worked example: the third row without a record id in "grupo Novo Bruto" becomes "linha 3
        // do grupo Novo Bruto".
        std::string onde = m.RegistroID ? "registro " + std::to_string(*m.RegistroID)
                                        : "linha " + std::to_string(i + 1) + " do " + grupo;
        lidas.push_back(
            LinhaPlano{std::move(onde), m.NumMedicao, m.Data, m.Cota, m.Vazao, m.AreaMolhada,
                       m.VelMedia});
    }

    ResultadoHidro r;
    r.codigo = codigo;
    // The plan is built from every row before any transaction. It decides which rows are written
    // and under which number.
    r.plano = montaPlano(lidas);
    // A refusal here leaves everything unchanged, and no station has been created yet.
    if (hooks.confirmaPlano && !hooks.confirmaPlano(r.plano)) {
        r.cancelado = true;
        return r;
    }
    auto& d = dm.db();
    db::Transaction t(d);
    // The station is created even when the plan writes nothing, and the commit just below keeps
    // it.
    if (!estacaoLocal(dm, h, codigo, r, hooks)) return r;
    if (r.plano.gravar.empty()) {
        // Nothing to copy (or every row skipped): the station's rows stay.
        t.commit();
        r.semRegistros = true;
        r.mensagem = kMsgSemRegistros;
        return r;
    }
    // The old Medida rows are deleted only when there is at least one row to write.
    d.prepare("delete from medida where estacao = :est").bind(":est", r.idEstacao).run();
    auto ins = d.prepare(
        "INSERT INTO Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade,"
        " Ponto_obrigatorio) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
    Progresso prog(hooks, r.plano.gravar.size());
    size_t pos = 0;
    for (auto& g : r.plano.gravar) {
        const auto& m = g.linha;
        ins.reset();
        // The number comes from the plan (g.numero), which may differ from the row's NumMedicao
        // after renumbering.
        ins.bind(1, static_cast<double>(r.idEstacao)).bind(2, g.numero);
        ins.bind(3, isoOuNulo(m.data)).bind(4, m.cota).bind(5, m.vazao);
        ins.bind(6, m.area).bind(7, m.velocidade);
        try {
            ins.run();
        } catch (const db::SqlError& e) {
            // Only constraint failures are rewrapped; any other SqlError propagates unchanged.
            // Both cases leave t uncommitted.
            if (!e.isConstraint()) throw;
            auto k = db::keyViolation(db::PostError::Table::Medida);
            throw db::PostError(db::PostError::Table::Medida,
                                std::string(k.what()) + "\nArquivo \"" + h.arquivo() +
                                    "\", estação " + std::to_string(codigo) + ", " + grupo +
                                    ", " + m.onde + ": medição número " +
                                    numeroTexto(g.numero) + "." + kNadaAlterado,
                                k.caption());
        }
        prog.linha(++pos);
    }
    t.commit();
    confirmaTotal(r, kMsgTotalEstacao, codigo, static_cast<long>(r.plano.gravar.size()));
    return r;
}

ResultadoHidro importaPerfil(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                             const PerfilHidro& perfil, const HidroHooks& hooks) {
    ResultadoHidro r;
    db::Transaction t(dm.db());
    if (!estacaoLocal(dm, h, codigo, r, hooks)) return r;
    // The check runs after estacaoLocal, so a station without profiles is still created and
    // committed. The given profile itself is not looked for in this list.
    if (h.ado_perfisHidro(codigo).empty()) {
        t.commit();
        r.semRegistros = true;
        r.mensagem = kMsgSemPerfis;
        return r;
    }
    std::vector<VerticalHidro> verticais;
    // A profile without RegistroID yields no verticals, which copiaVerticais answers with
    // kMsgSemPontos.
    if (perfil.RegistroID) verticais = h.verticaisDoPerfil(*perfil.RegistroID);
    return copiaVerticais(dm, h, codigo, std::move(verticais), t, r, hooks);
}

ResultadoHidro importaListaVerticais(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                     const std::vector<VerticalHidro>& verticais,
                                     const HidroHooks& hooks) {
    ResultadoHidro r;
    db::Transaction t(dm.db());
    if (!estacaoLocal(dm, h, codigo, r, hooks)) return r;
    // The vector is copied here, since copiaVerticais sorts its own copy.
    return copiaVerticais(dm, h, codigo, verticais, t, r, hooks);
}

std::string descricaoPerfil(const PerfilHidro& p) {
    // Worked example: a dated profile of level 2, survey 3, one point and record 10 reads "<date>,
    // nível 2 (<consistency>), levantamento 3, 1 ponto, registro 10".
    std::string s = p.Data ? p.Data->display() : std::string("sem data");
    s += ", nível ";
    s += p.NivelConsistencia ? std::to_string(*p.NivelConsistencia) : std::string("-");
    s += " (" + consistenciaPerfil(p) + "), levantamento ";
    s += p.NumLevantamento ? shortest(*p.NumLevantamento) : std::string("sem número");
    s += ", " + std::to_string(p.TotPontos) + (p.TotPontos == 1 ? " ponto" : " pontos");
    if (p.RegistroID) s += ", registro " + std::to_string(*p.RegistroID);
    return s;
}

std::vector<PerfilHidro> candidatosLevantamento(const std::vector<PerfilHidro>& perfis,
                                                const PedidoLevantamento& pedido) {
    std::vector<PerfilHidro> r;
    for (auto& p : perfis) {
        // The survey number must match exactly. The date and level filter only when the request
        // carries them; a profile lacking one of them never matches a request that has it.
        if (!p.NumLevantamento || *p.NumLevantamento != pedido.numero) continue;
        if (pedido.data && p.Data != pedido.data) continue;
        if (pedido.nivel && p.NivelConsistencia != pedido.nivel) continue;
        r.push_back(p);
    }
    return r;
}

ResultadoHidro importaLevantamento(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                   const PedidoLevantamento& pedido, const HidroHooks& hooks) {
    auto perfis = h.ado_perfisHidro(codigo);
    // A station without profiles goes through importaPerfil with an empty profile, so the result
    // is kMsgSemPerfis with the station created.
    if (perfis.empty()) return importaPerfil(dm, h, codigo, PerfilHidro{}, hooks);
    auto candidatos = candidatosLevantamento(perfis, pedido);
    // Exactly one candidate is imported. Zero or several candidates fall through to the error
    // below.
    if (candidatos.size() == 1) return importaPerfil(dm, h, codigo, candidatos[0], hooks);

    std::string pedidoTexto = "do levantamento " + shortest(pedido.numero);
    if (pedido.data) pedidoTexto += " de " + pedido.data->display();
    if (pedido.nivel) pedidoTexto += " de nível " + std::to_string(*pedido.nivel);
    std::string m = "A estação " + std::to_string(codigo) + " do arquivo \"" + h.arquivo() + "\" ";
    // When nothing matched, every profile of the station is listed; otherwise only the ambiguous
    // candidates are.
    const auto& lista = candidatos.empty() ? perfis : candidatos;
    if (candidatos.empty())
        m += "não tem perfil " + pedidoTexto + ". Perfis disponíveis:";
    else
        m += "tem " + std::to_string(candidatos.size()) + " perfis " + pedidoTexto +
             "; indique a data e o nível de consistência do que deve ser importado:";
    for (auto& p : lista) m += "\n- " + descricaoPerfil(p);
    // This is thrown before any transaction is opened, so nothing has been written.
    throw Error(m + "\nNenhum dado foi importado.");
}

ResultadoRios ImportaDadosRio(db::TDM& dm, ArquivoHidro& h) {
    ResultadoRios r;
    // One transaction covers every river, so the import is committed as a whole.
    db::Transaction t(dm.db());
    for (auto& rio : h.ado_rioHidro()) {
        if (!rio.Codigo) {
            ++r.ignorados;
            continue;
        }
        // The Hidro code becomes the local IdRio, the same mapping estacaoLocal uses for new
        // rivers.
        db::Rio local{static_cast<double>(*rio.Codigo), rio.Nome};
        if (dm.rioPorId(local.IdRio)) {
            dm.updateRio(local);
            ++r.atualizados;
        } else {
            dm.insertRio(local);
            ++r.criados;
        }
    }
    t.commit();
    return r;
}

ResultadoRios ImportaDadosRio(db::TDM& dm, const std::string& arquivo) {
    // abrir throws tarvo::Error on an unreadable file before the local database is touched.
    ArquivoHidro h = ArquivoHidro::abrir(arquivo);
    return ImportaDadosRio(dm, h);
}

} // namespace tarvo::import::hidro
