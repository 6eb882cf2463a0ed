/*
 * Holds one station's rating-curve analysis and connects the database rows to the fitting
 * routines. IniciarAnalise must run first: it fixes the station, loads the measurements
 * (optionally filtered by the exclusion criteria) and resets every piece of state. AdicionarTrecho
 * then inserts the segment's mandatory-point rows, builds a criteria segment from an SQL
 * selection, fits it, and writes deviation texts into DesviosTexto, which runs parallel to
 * Medidas. Segments and extrapolations both carry the revision number at which they were added
 * (Ordem), and DesfazerUltimo uses it to undo whichever came last. EncerrarAnalise deletes the
 * station's mandatory-point rows and clears the lists.
 */
#include "fitting/analise.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/date.h"
#include "common/error.h"
#include "common/numtext.h"
#include "fitting/formato.h"
#include "fitting/leitura.h"

namespace tarvo::fitting {

namespace {

const char* const kCrLf = "\r\n";

// Used in error messages: a mandatory point is named by its stage, any other row by its
// measurement number.
std::string nomeMedida(const db::Medida& m) {
    if (m.Ponto_obrigatorio != 0) return "o ponto obrigatório de cota " + shortest(m.Cota) + " cm";
    return "a medição " + shortest(m.Numero);
}

// Rows of a statement whose columns follow db::kMedidaColumns.
std::vector<db::Medida> lerLinhas(db::Statement& st) {
    // Steps until the statement is exhausted; the columns must be in db::kMedidaColumns order for
    // db::readMedida. A database error becomes a tarvo::Error with the caption "Erro".
    std::vector<db::Medida> out;
    try {
        while (st.step()) out.push_back(db::readMedida(st));
    } catch (const db::SqlError& e) {
        throw Error("Erro ao ler as medições do trecho: " + db::TextoErroSql(e) + ".", "Erro");
    }
    return out;
}

// Parses a date as the user typed it (trimmed) and returns its ISO text. An unparseable or invalid
// date throws, and the message quotes the untrimmed input.
std::string isoDeDigitada(const std::string& d) {
    auto dt = Date::fromDisplay(trim(d));
    if (!dt || !dt->valid()) throw Error("Data inválida: \"" + d + "\".", "Erro");
    return dt->iso();
}

} // namespace

Analise::Analise(db::TDM& dm) : dm_(dm) {}

void Analise::avisar(const std::string& m, const std::string& c) const {
    if (Avisar) Avisar(m, c);
}

// Segments are numbered from 1, so k selects Trechos[k − 1]; an out-of-range k throws. The const
// overload reuses this check.
TTrecho& Analise::Trecho(int k) {
    if (k < 1 || k > NumTrechos()) throw Error("Trecho " + std::to_string(k) + " não existe.", "Erro");
    return Trechos[static_cast<size_t>(k - 1)];
}
const TTrecho& Analise::Trecho(int k) const { return const_cast<Analise*>(this)->Trecho(k); }

// ------------------------------------------------------------ lifecycle

void Analise::IniciarAnalise(int64_t idEstacao) {
    auto e = dm_.estacaoPorId(idEstacao);
    if (!e) throw Error("Estação não encontrada.", "Erro");
    // Mandatory-point rows live only as long as the analysis that wrote them:
    // those of this station, and those of the station analysed before.
    if (idEstacao_ != 0 && idEstacao_ != idEstacao) removerObrigatorios(idEstacao_);
    removerObrigatorios(idEstacao);
    // Set only after the removals, so the previous station's id is still available to the first
    // removal.
    idEstacao_ = idEstacao;
    estacao_ = *e;
    // InserirPontosObrigatorios takes max(this, highest row number) + 1. For example, with 57 as
    // the highest number the first mandatory row gets 10000.
    ProximoNumeroObrigatorio = 9999;
    // EncerrarAnalise sets RefazerConsulta, so the next analysis starts without the exclusion
    // filter. Without it the filter state carries over to the new station.
    if (RefazerConsulta) {
        listaComExclusao_ = false;
        RefazerConsulta = false;
    }
    PontosSecao = dm_.qu_ponto1(idEstacao);
    carregarMedidas();
    CalcularExtremosEstacao();
    AjusteFeito = false;
    ExtrapolacaoFeita = false;
    Extrapolacoes.clear();
    Trechos.clear();
    // One text per row of Medidas, in the same order; every row starts with no deviation.
    DesviosTexto.assign(Medidas.size(), kSemDesvio);
    // Inverted sentinels, so the first fitted segment's bounds replace both values.
    CotaMaxAjuste = -10000;
    CotaMinAjuste = 10000;
    MarcarComoSalva();  // nothing left to lose
}

void Analise::RemoverObrigatorios(db::TDM& dm, int64_t estacao) {
    auto ha = dm.db().prepare("select exists (select 1 from medida where estacao = :est and ponto_obrigatorio <> 0)");
    ha.bind(":est", estacao);
    // No delete is issued when the station has no mandatory-point rows.
    if (!ha.step() || ha.getInt(0) == 0) return;
    auto del = dm.db().prepare(std::string("delete from medida where estacao = ") +
                               std::to_string(estacao) + kCrLf + " and ponto_obrigatorio <> 0");
    del.run();
}

void Analise::removerObrigatorios(int64_t estacao) { RemoverObrigatorios(dm_, estacao); }

void Analise::EncerrarAnalise() {
    if (idEstacao_ != 0) removerObrigatorios(idEstacao_);
    CriteriosExclusao.clear();
    for (int k = 1; k <= NumTrechos(); ++k) LiberarTrecho(k);
    Trechos.clear();
    Extrapolacoes.clear();
    Medidas.clear();
    DesviosTexto.clear();
    AjusteFeito = false;
    ExtrapolacaoFeita = false;
    listaComExclusao_ = false;
    RefazerConsulta = true;
    MarcarComoSalva();
}

std::vector<db::Medida> Analise::lerMedidas(const std::string& sql, const LinhasSql* exclusao) {
    auto st = dm_.db().prepare(sql);
    st.bind(":est", idEstacao_);
    if (exclusao) exclusao->bind(st);
    std::vector<db::Medida> out;
    while (st.step()) {
        db::Medida m = db::readMedida(st);
        // Column 9 is estacao.descricao from the select in carregarMedidas; any SQL passed here
        // must supply that tenth column.
        m.descricao = st.getText(9);
        out.push_back(std::move(m));
    }
    return out;
}

void Analise::carregarMedidas() {
    std::string sql =
        "select medida.Estacao, medida.Numero, medida.Data, medida.Cota, medida.Vazao, medida.Area,"
        " medida.Velocidade, medida.Ponto_obrigatorio, medida.Id_medida, estacao.descricao\r\n"
        "from medida, estacao\r\n"
        "where (medida.Estacao=:est) and (estacao.IdEstacao=medida.estacao)\r\n";
    LinhasSql excl;
    if (listaComExclusao_) {
        excl = FormatQuery();
        sql += excl.texto();
    }
    // Ordering by Numero fixes the order that DesviosTexto and AtualizaDesvios' positions follow.
    sql += "order by medida.Numero";
    Medidas = lerMedidas(sql, listaComExclusao_ ? &excl : nullptr);
}

LinhasSql Analise::FormatQuery() const { return fitting::FormatQuery(CriteriosExclusao); }

void Analise::AplicarExclusao() {
    const auto excl = FormatQuery();  // refuses bad bounds before anything changes
    (void)excl;
    listaComExclusao_ = true;
    carregarMedidas();
    CalcularExtremosEstacao();
    // Medidas may now hold different rows at each index, so every deviation text is reset.
    DesviosTexto.assign(Medidas.size(), kSemDesvio);
}

void Analise::CalcularExtremosEstacao() {
    // These extremes always apply the exclusion lines, whereas carregarMedidas applies them only
    // after AplicarExclusao.
    const auto excl = FormatQuery();
    auto st = dm_.db().prepare("select max(cota),min(cota),max(vazao),min(vazao)\r\n"
                               "from medida where (estacao=:est) \r\n" +
                               excl.texto());
    st.bind(":est", idEstacao_);
    excl.bind(st);
    if (st.step()) {
        // With no rows the aggregates are NULL and are read as 0. If step returns no row, the
        // previous values are kept.
        CotaMaxEstacao = st.isNull(0) ? 0 : st.getDouble(0);
        CotaMinEstacao = st.isNull(1) ? 0 : st.getDouble(1);
        VazaoMaxEstacao = st.isNull(2) ? 0 : st.getDouble(2);
        VazaoMinEstacao = st.isNull(3) ? 0 : st.getDouble(3);
    }
}

// ------------------------------------------------------------ segments

namespace {

// The bound of a segment as an SQL condition over medida, in parentheses.
std::string condicaoDoTipo(const TTrecho& t) {
    // The stage and period bounds use named parameters that bindTipo fills. A criteria segment
    // joins its criteria with date literals translated, and empty criteria add no condition at
    // all.
    switch (t.Tipo) {
    case TrechoPorCotas: return "((cota>=:lim1) and (cota<=:lim2))";
    case TrechoPorPeriodo: return "((data>=:dat1) and (data<=:dat2))";
    default:
        if (t.Criterios.empty()) return {};
        return "(" + translateDateLiterals(ComoTexto(t.Criterios)) + ")";
    }
}

void bindTipo(db::Statement& st, const TTrecho& t) {
    if (t.Tipo == TrechoPorCotas) {
        st.bind(":lim1", t.Lim1);
        st.bind(":lim2", t.Lim2);
    } else if (t.Tipo == TrechoPorPeriodo) {
        st.bind(":dat1", isoDeDigitada(t.Dat1));
        st.bind(":dat2", isoDeDigitada(t.Dat2));
    }
}

// The rows of the station that a segment's bound selects, with the given
// extra lines, as a subquery kept to the station whatever the condition says.
std::string selecaoTrecho(const TTrecho& t, const std::string& linhasExtras) {
    // The named parameter :est appears in both the inner and the outer query; it is one parameter,
    // so a single bind covers both.
    std::string s = "select * from medida where (estacao = :est)\r\n";
    const std::string c = condicaoDoTipo(t);
    if (!c.empty()) s += "and " + c + kCrLf;
    s += linhasExtras;
    return "select " + std::string(db::kMedidaColumns) + " from (" + s + ") where Estacao = :est";
}

} // namespace

void Analise::CarregarLimites(TTrecho& t) {
    auto& db = dm_.db();
    const auto excl = FormatQuery();
    {
        auto st = PrepararLeitura(
            db, "select max(cota),min(cota),max(vazao),min(vazao) from (" + selecaoTrecho(t, excl.texto()) + ")");
        st.bind(":est", t.Estacao);
        bindTipo(st, t);
        excl.bind(st);
        // A bound that selects no rows gives 0 for all four values.
        if (st.step()) {
            t.CotaMax = st.isNull(0) ? 0 : st.getDouble(0);
            t.CotaMin = st.isNull(1) ? 0 : st.getDouble(1);
            t.VazaoMax = st.isNull(2) ? 0 : st.getDouble(2);
            t.VazaoMin = st.isNull(3) ? 0 : st.getDouble(3);
        }
    }
    // Stage of the smallest discharge, without the exclusion lines.
    bool temLinhas = false;
    {
        // Ties on the smallest discharge are broken by the lowest Numero, so CotaInic is well
        // defined.
        auto st = PrepararLeitura(db, "select Cota, Vazao from (" + selecaoTrecho(t, "") +
                                          ") order by Vazao, Numero");
        st.bind(":est", t.Estacao);
        bindTipo(st, t);
        if (st.step()) {
            t.CotaInic = st.getDouble(0);
            temLinhas = true;
        }
    }
    if (temLinhas) {
        // The lowest section elevation comes first in ascending order. Without section points,
        // MinSecY keeps its previous value.
        auto st = db.prepare("select y from ponto where (Estacao=:est) order by 1");
        st.bind(":est", t.Estacao);
        if (st.step()) t.MinSecY = st.getDouble(0);
    }
}

int Analise::construir(TTrecho t, const std::string& /*unused*/) {
    // For a criteria segment, H0 comes from Grau (which AdicionarTrecho fills from pedido.Parm).
    // AjustarPotencial reads it as the initial h0 in cm when there is no section.
    t.H0 = t.Tipo == TrechoPorCriterios ? static_cast<double>(t.Grau) : t.H0;
    CarregarLimites(t);
    const auto excl = FormatQuery();
    // The selection is stored on the segment and read again immediately, so t.Pontos matches
    // t.SqlPontos.
    t.SqlPontos = selecaoTrecho(t, excl.texto()) + " order by Numero";
    auto st = PrepararLeitura(dm_.db(), t.SqlPontos);
    st.bind(":est", t.Estacao);
    bindTipo(st, t);
    excl.bind(st);
    t.Pontos = lerLinhas(st);
    RegistrarAlteracao();
    // Ordem is read after RegistrarAlteracao, so the segment carries the current revision;
    // DesfazerUltimo compares it with the extrapolations' Ordem.
    t.Ordem = revisao_;
    Trechos.push_back(std::move(t));
    // An empty segment is still appended and only triggers a warning; the callers decide whether
    // to discard it.
    if (Trechos.back().Pontos.empty()) avisar(msg::kTrechoIndefinido, msg::kCaptionAtencao);
    return NumTrechos();
}

int Analise::CriarTrechoPorCriterios(const std::vector<std::string>& criterios, uint32_t cor,
                                     int algoritmo, int grau, int64_t estacao, int espessura) {
    TTrecho t;
    t.Tipo = TrechoPorCriterios;
    t.Algoritmo = algoritmo;
    t.Grau = grau;
    t.Espessura = espessura;
    t.Cor = cor;
    t.Estacao = estacao;
    t.Criterios = criterios;
    t.H0 = grau;
    t.A = t.N = t.R = 0;
    return construir(std::move(t), {});
}

int Analise::CriarTrechoPorCotas(uint32_t cor, double lim1, double lim2) {
    TTrecho t;
    t.Tipo = TrechoPorCotas;
    t.Cor = cor;
    t.Lim1 = lim1;
    t.Lim2 = lim2;
    t.Estacao = idEstacao_;
    return construir(std::move(t), {});
}

int Analise::CriarTrechoPorPeriodo(const std::string& dat1, const std::string& dat2, uint32_t cor) {
    TTrecho t;
    t.Tipo = TrechoPorPeriodo;
    t.Cor = cor;
    t.Dat1 = dat1;
    t.Dat2 = dat2;
    t.Estacao = idEstacao_;
    // Called only so that an invalid date throws before anything is read or appended; the returned
    // text is discarded.
    isoDeDigitada(dat1);
    isoDeDigitada(dat2);
    return construir(std::move(t), {});
}

void Analise::AjustarTrecho(int k) { fitting::AjustarTrecho(Trecho(k), temSecao()); }

// Frees the rows and sets the bounds to inverted sentinels, but keeps the segment in Trechos with
// its parameters.
void Analise::LiberarTrecho(int k) {
    TTrecho& t = Trecho(k);
    t.Pontos.clear();
    t.Pontos.shrink_to_fit();
    t.CotaMax = -10000;
    t.CotaMin = 10000;
    t.VazaoMax = -10000;
    t.VazaoMin = 10000;
}

// ------------------------------------------------------------ mandatory points

void Analise::InserirPontosObrigatorios(int k, const std::vector<PontoObrigatorio>& pontos) {
    // Every point is validated before any insert, so one invalid point means no rows are written.
    // The error carries an empty caption.
    for (const auto& p : pontos) {
        const std::string m = ValidarPontoObrigatorio(p);
        if (!m.empty()) throw Error(m, "");
    }
    if (pontos.empty()) return;
    auto& db = dm_.db();
    db::Transaction tr(db);
    for (const auto& p : pontos) {
        // A point with weight Peso becomes Peso identical rows, each with its own number. The
        // maximum is read again before every insert, so the numbers keep rising.
        for (int w = 0; w < p.Peso; ++w) {
            // The next number above every row of the station, and never below
            // 10000, so a mandatory-point row cannot take a measurement's number.
            auto st = db.prepare("select max(numero) from medida where estacao = :est");
            st.bind(":est", idEstacao_);
            double maior = 0;
            if (st.step() && !st.isNull(0)) maior = std::floor(st.getDouble(0));
            ProximoNumeroObrigatorio =
                std::max<long long>(ProximoNumeroObrigatorio, static_cast<long long>(maior)) + 1;
            db::Medida r;
            r.Estacao = static_cast<double>(idEstacao_);
            r.Numero = static_cast<double>(ProximoNumeroObrigatorio);
            r.Cota = p.Cota;
            r.Vazao = p.Vazao;
            // Each row is tagged with the segment number k; RemoverPontosObrigatorios(k) and
            // DesfazerUltimo delete rows by this tag.
            r.Ponto_obrigatorio = k;
            dm_.insertMedida(r);
        }
    }
    tr.commit();
}

void Analise::RemoverPontosObrigatorios(int k) {
    auto st = dm_.db().prepare("delete from medida where estacao = :est and ponto_obrigatorio = :k");
    st.bind(":est", idEstacao_);
    st.bind(":k", k);
    st.run();
}

// ------------------------------------------------------------ the fitting run

ResultadoAjuste Analise::AdicionarTrecho(const PedidoTrecho& pedido) {
    if (idEstacao_ == 0) throw Error("Nenhuma estação em análise.", "Erro");
    ResultadoAjuste res;
    // The number the new segment will get. The values saved below let desfazer restore the
    // analysis exactly as it was before this call.
    const int k = NumTrechos() + 1;
    const auto desviosAntes = DesviosTexto;
    const long long proximoAntes = ProximoNumeroObrigatorio;
    const uint64_t revisaoAntes = revisao_;
    auto desfazer = [&] {
        revisao_ = revisaoAntes;
        // Truncates only when the segment was actually appended, so desfazer works at any point of
        // the sequence.
        if (NumTrechos() >= k) Trechos.resize(static_cast<size_t>(k - 1));
        RemoverPontosObrigatorios(k);
        DesviosTexto = desviosAntes;
        ProximoNumeroObrigatorio = proximoAntes;
    };
    try {
        InserirPontosObrigatorios(k, pedido.PontosObrigatorios);
        std::vector<std::string> fragmentos;
        for (const auto& l : pedido.Limites) {
            // A limit with an empty condition adds neither a criterion nor a description to
            // Validade.
            if (l.Condicao.empty()) continue;
            fragmentos.push_back(l.Condicao);
            res.Validade.push_back(l.Descricao);
        }
        const auto criterios = MontarCriterios(fragmentos, idEstacao_, k);
        CriarTrechoPorCriterios(criterios, pedido.Cor, pedido.Algoritmo, pedido.Parm, idEstacao_,
                                pedido.Espessura);
        TTrecho& t = Trecho(k);
        t.RefinarH0 = pedido.RefinarH0 && pedido.Algoritmo == AlgPotencial;
        // A segment with fewer than 2 rows is rolled back and not reported as added. An empty
        // polynomial segment gets only the warning construir already gave.
        if (t.Pontos.size() < 2) {
            if (t.Pontos.empty() && t.Algoritmo == AlgPotencial)
                avisar(msg::kParametrosIndefinidos, msg::kCaptionAtencao);
            else if (!t.Pontos.empty())
                avisar("O trecho tem menos de 2 pontos e foi descartado.", msg::kCaptionAtencao);
            desfazer();
            res.Validade.clear();
            return res;
        }
        // The order matters: fit first, then deviations, then the curve check. PontosCurva throws
        // when the power curve is undefined anywhere in the segment's range, and that throw sends
        // control to the rollback below.
        AjustarTrecho(k);
        TracarPontosTrecho(k);
        (void)PontosCurva(k);  // the curve must be defined over the segment's range
        t.Validade = res.Validade;
        // The fit's stage range widens to cover this segment; extrapolation checks compare against
        // CotaMaxAjuste.
        CotaMaxAjuste = std::max(CotaMaxAjuste, t.CotaMax);
        CotaMinAjuste = std::min(CotaMinAjuste, t.CotaMin);
        AjusteFeito = true;
        res.Adicionado = true;
        res.Trecho = k;
        res.Avisos = Avisos(k);
        return res;
    } catch (...) {
        // Any failure, including a database error, removes the mandatory rows and the segment
        // before the exception is rethrown.
        desfazer();
        throw;
    }
}

// ------------------------------------------------------------ deviations

double Analise::Desvio(int k, double cota, double vazao) const {
    const double qc = VazaoCalculada(Trecho(k), cota);
    if (vazao == 0 || !std::isfinite(vazao))
        throw Error("Desvio indefinido: a vazão medida é 0 (divisão por zero).", "Erro");
    // Percentage deviation of the calculated discharge from the measured one: qc = 110 and q = 100
    // give +10.
    return (qc - vazao) / vazao * 100.0;
}

std::string Analise::TextoDesvio(double desvio) {
    // Width 7 with 2 decimals, so 10 gives "  10.00%". Only very large deviations run past 10
    // characters and get cut.
    std::string s = FormatarFixo(desvio, 7, 2) + "%";
    // Kept as the list stores it: at most 10 characters.
    return s.size() > 10 ? s.substr(0, 10) : s;
}

namespace {
// Rethrows with the segment number and the row's stage and discharge added, keeping the original
// caption.
double desvioMedida(const Analise& a, int k, const db::Medida& m) {
    try {
        return a.Desvio(k, m.Cota, m.Vazao);
    } catch (const Error& e) {
        throw Error("Trecho " + std::to_string(k) + ", " + nomeMedida(m) + " (cota " +
                        shortest(m.Cota) + " cm, vazão " + shortest(m.Vazao) + " m³/s): " + e.what(),
                    e.caption());
    }
}
} // namespace

void Analise::TracarPontosTrecho(int k) {
    const TTrecho& t = Trecho(k);
    if (t.Pontos.empty()) return;
    std::unordered_map<double, size_t> posicao;
    // A duplicate number keeps its first index. Segment rows whose number is not in Medidas get no
    // text.
    for (size_t i = 0; i < Medidas.size(); ++i) posicao.emplace(Medidas[i].Numero, i);
    if (DesviosTexto.size() < Medidas.size()) DesviosTexto.resize(Medidas.size(), kSemDesvio);
    // Texts are collected first and written after the loop, so a deviation error leaves
    // DesviosTexto unchanged.
    std::vector<std::pair<size_t, std::string>> novos;
    for (const auto& p : t.Pontos) {
        auto it = posicao.find(p.Numero);
        if (it == posicao.end()) continue;
        const auto& m = Medidas[it->second];
        // A polynomial with a negative Grau has no curve. Such a segment, or a zero discharge,
        // gets kDesvioIndefinido instead of an error.
        const bool semCurva = t.Algoritmo == AlgPolinomial && t.Grau < 0;
        if (m.Vazao == 0 || semCurva)
            novos.emplace_back(it->second, kDesvioIndefinido);
        else
            novos.emplace_back(it->second, TextoDesvio(desvioMedida(*this, k, m)));
    }
    for (auto& [i, s] : novos) DesviosTexto[i] = std::move(s);
}

std::vector<PontoCurva> Analise::PontosCurva(int k) const {
    const TTrecho& t = Trecho(k);
    std::vector<PontoCurva> out;
    if (t.Pontos.size() < 2) return out;
    if (t.Algoritmo == AlgPolinomial && t.Grau < 0) return out;  // stored after a failed fit: no curve
    out.reserve(102);
    // There are 102 points at a step of (CotaMax − CotaMin)/100, so the last point lies one step
    // above CotaMax. For 100 to 300 cm the step is 2 cm and the points run from 100 to 302 cm.
    for (int i = 0; i <= 101; ++i) {
        double h;
        std::optional<double> q;
        if (t.Algoritmo == AlgPotencial) {
            // The power law is evaluated in metres and the stage converted back to cm. q stays
            // empty when the stage does not lie above H0.
            const double hm = t.CotaMin / 100.0 + i * ((t.CotaMax / 100.0 - t.CotaMin / 100.0) / 100.0);
            h = hm * 100.0;
            const double d = hm - t.H0;
            if (d > 0) q = t.A * std::exp(t.N * std::log(d));
        } else {
            h = t.CotaMin + i * (t.CotaMax - t.CotaMin) / 100.0;
            q = VazaoCalculadaOpcional(t, h);
        }
        if (!q)
            throw Error("A curva potencial do trecho " + std::to_string(k) +
                            " não está definida na cota " + shortest(h) + " cm: h0 = " +
                            shortest(t.H0) + " m não fica abaixo dela.",
                        "Erro");
        // Each point is stored as (discharge, stage).
        out.push_back({*q, h});
    }
    return out;
}

std::vector<LinhaDesvio> Analise::AtualizaDesvios(size_t pos) {
    std::vector<LinhaDesvio> out;
    if (pos >= Medidas.size()) return out;
    const db::Medida m = Medidas[pos];
    // A segment gets a line when its own bound (not the exclusion lines) selects this row's number
    // and stage.
    for (int k = 1; k <= NumTrechos(); ++k) {
        const TTrecho& t = Trecho(k);
        std::string sql = "select 1 from medida where estacao = :est";
        const std::string c = condicaoDoTipo(t);
        if (!c.empty()) sql += " and " + c;
        sql += std::string(kCrLf) + " and numero = :numero" + kCrLf + "  and cota = :cota";
        auto st = PrepararLeitura(dm_.db(), sql);
        st.bind(":est", static_cast<int64_t>(m.Estacao));
        bindTipo(st, t);
        st.bind(":numero", m.Numero);
        st.bind(":cota", m.Cota);
        if (!st.step()) continue;
        LinhaDesvio l;
        l.Trecho = k;
        l.Vazao = m.Vazao;
        l.Avisos = TextosAvisos(Avisos(k));
        const bool semCurva = t.Algoritmo == AlgPolinomial && t.Grau < 0;
        if (m.Vazao == 0 || semCurva) {
            // With zero discharge the calculated value is still shown, but the deviation is NaN.
            l.Calculada = semCurva ? std::nan("") : VazaoCalculada(t, m.Cota);
            l.Desvio = std::nan("");
            l.Texto = kDesvioIndefinido;
            // Only polynomial segments rewrite the list text here; power-law texts come from
            // TracarPontosTrecho.
            if (t.Algoritmo == AlgPolinomial && pos < DesviosTexto.size()) DesviosTexto[pos] = kDesvioIndefinido;
            out.push_back(std::move(l));
            continue;
        }
        l.Calculada = VazaoCalculada(t, m.Cota);
        l.Desvio = desvioMedida(*this, k, m);
        // This text is not truncated, unlike the list text written through TextoDesvio.
        l.Texto = FormatarFixo(l.Desvio, 7, 2) + "%";
        if (t.Algoritmo == AlgPolinomial && pos < DesviosTexto.size()) DesviosTexto[pos] = TextoDesvio(l.Desvio);
        out.push_back(std::move(l));
    }
    return out;
}

// ------------------------------------------------------------ diagnostics

DiagnosticoTrecho Analise::Diagnostico(int k) const { return DiagnosticarTrecho(Trecho(k), temSecao()); }

std::vector<AvisoAjuste> Analise::Avisos(int k) const { return AvisosTrecho(Trecho(k), temSecao()); }

// ------------------------------------------------------------ manual fitting

void Analise::CalcularAjusteFixo() {
    std::vector<TTrecho> novos;
    novos.reserve(Trechos.size());
    for (int k = 1; k <= NumTrechos(); ++k) {
        // Every segment is computed on a copy first. If any one throws, the error names that
        // segment and no segment is changed.
        TTrecho t = Trecho(k);
        try {
            fitting::CalcularAjusteFixo(t);
        } catch (const Error& e) {
            throw Error("Trecho " + std::to_string(k) + ": " + e.what(), e.caption());
        }
        novos.push_back(std::move(t));
    }
    for (size_t i = 0; i < novos.size(); ++i) {
        // Only A and N are copied back; H0, R and the rows stay as they were.
        Trechos[i].A = novos[i].A;
        Trechos[i].N = novos[i].N;
    }
    // Extrapolations made from the former parameters no longer match them.
    for (auto& e : Extrapolacoes) e.Definida = false;
    ExtrapolacaoFeita = false;
    RegistrarAlteracao();
}

// ------------------------------------------------------------ extrapolations

int Analise::AcrescentarExtrapolacao(tExtrapolacao q) {
    RegistrarAlteracao();
    // Ordem is the revision after RegistrarAlteracao, comparable with the segments' Ordem in
    // DesfazerUltimo.
    q.Ordem = revisao_;
    Extrapolacoes.push_back(std::move(q));
    ExtrapolacaoFeita = true;
    return NumExtrapolacoes();
}

// ------------------------------------------------------------ undo

std::optional<Analise::Desfeito> Analise::DesfazerUltimo() {
    if (Trechos.empty() && Extrapolacoes.empty()) return std::nullopt;
    const bool extrap = !Extrapolacoes.empty() &&
                        (Trechos.empty() || Extrapolacoes.back().Ordem >= Trechos.back().Ordem);
    Desfeito d{extrap, extrap ? NumExtrapolacoes() : NumTrechos()};
    if (extrap) {
        Extrapolacoes.pop_back();
        // ExtrapolacaoFeita is true only while a defined extrapolation remains.
        ExtrapolacaoFeita = std::any_of(Extrapolacoes.begin(), Extrapolacoes.end(),
                                        [](const tExtrapolacao& e) { return e.Definida; });
        RegistrarAlteracao();
        return d;
    }
    if (idEstacao_ != 0) RemoverPontosObrigatorios(d.Numero);
    Trechos.pop_back();
    // extrapolations made from the segment go with it
    while (!Extrapolacoes.empty() && Extrapolacoes.back().Trecho == d.Numero) Extrapolacoes.pop_back();
    ExtrapolacaoFeita = std::any_of(Extrapolacoes.begin(), Extrapolacoes.end(),
                                    [](const tExtrapolacao& e) { return e.Definida; });
    // Deviation texts and fit bounds are rebuilt from the segments that remain, in order.
    DesviosTexto.assign(Medidas.size(), kSemDesvio);
    CotaMaxAjuste = -10000;
    CotaMinAjuste = 10000;
    AjusteFeito = false;
    for (int k = 1; k <= NumTrechos(); ++k) {
        const TTrecho& t = Trecho(k);
        TracarPontosTrecho(k);
        // AjusteFeito becomes true whenever any segment remains, but only segments with at least 2
        // rows widen the fit bounds.
        AjusteFeito = true;
        if (t.Pontos.size() < 2) continue;
        CotaMaxAjuste = std::max(CotaMaxAjuste, t.CotaMax);
        CotaMinAjuste = std::min(CotaMinAjuste, t.CotaMin);
    }
    RegistrarAlteracao();
    return d;
}

} // namespace tarvo::fitting
