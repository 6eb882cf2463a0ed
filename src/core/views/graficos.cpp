/*
 * Keeps the state behind the measurement charts, one per quantity in kGrandezas plotted against
 * stage, and the grouping of measurements into coloured point sets that can then be fitted. The
 * free functions compute ranges, captions, criteria and fit conditions. DadosGraficos holds the
 * loaded measurements, the current position, the current colour, and three linked lists. grupos_
 * holds every group, lista_ holds the rows shown (a group equal to the last row shares it), and
 * linhaDoGrupo_ maps each group to its row. selecoes_ holds the number range each stepped
 * selection covers. carregar loads the data; redesenhar then resets the groups and starts the
 * first one at the first measurement. avancar, voltar, novoGrupo and colorir extend the grouping
 * from there.
 */
#include "views/graficos.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::views {

std::optional<double> valorX(const db::Medida& m, Grandeza g) {
    std::optional<double> v;
    switch (g) {
    case Grandeza::Vazao: v = m.Vazao; break;
    case Grandeza::Area: v = m.Area; break;
    case Grandeza::Velocidade: v = m.Velocidade; break;
    }
    // Non-finite values count as absent, so such a measurement is neither marked nor counted in a
    // range for that quantity.
    if (v && !std::isfinite(*v)) v.reset();
    return v;
}

namespace {

void incluir(std::optional<Extremo>& e, double v) {
    // The first finite value sets both ends. If no value is finite the extreme stays empty, and
    // redesenhar leaves that axis range alone.
    if (!std::isfinite(v)) return;
    if (!e) {
        e = Extremo{v, v};
        return;
    }
    e->min = std::min(e->min, v);
    e->max = std::max(e->max, v);
}

constexpr std::array<Grandeza, NumGraficosDados> kGrandezas = {Grandeza::Vazao, Grandeza::Area,
                                                               Grandeza::Velocidade};

} // namespace

ExtremosDados extremosDados(const std::vector<db::Medida>& medidas) {
    ExtremosDados e;
    for (const auto& m : medidas) {
        incluir(e.cota, m.Cota);
        for (int i = 0; i < NumGraficosDados; ++i)
            if (auto v = valorX(m, kGrandezas[static_cast<size_t>(i)]))
                incluir(e.x[static_cast<size_t>(i)], *v);
    }
    return e;
}

std::array<double, 2> faixaDados(double minimo, double maximo) {
    if (minimo > maximo) std::swap(minimo, maximo);
    // The margin is one twentieth of the span on each side, so 10..30 gives 9..31. A zero span
    // uses 5 % of the value (100..100 gives 95..105), or 1 at zero. The !(d > 0) form also catches
    // NaN.
    double d = (maximo - minimo) / 20;
    if (!(d > 0)) {
        d = std::fabs(minimo) * 0.05;
        if (!(d > 0)) d = 1;
    }
    return {minimo - d, maximo + d};
}

std::array<double, 2> faixaDadosLog(double minimo, double maximo) {
    if (minimo > maximo) std::swap(minimo, maximo);
    // A non-positive minimum has no ratio to work from, so the linear margin is used.
    if (!(minimo > 0)) return faixaDados(minimo, maximo);
    // The margin is multiplicative: the twentieth root of the ratio, at least 1.05. So 1..100
    // gives r ≈ 1.259 and a range of 0.794..125.9.
    const double r = std::max(std::pow(maximo / minimo, 1.0 / 20), 1.05);
    return {minimo / r, maximo * r};
}

// ---------------------------------------------------------------- groups

std::string nomeTipo(TipoGrupo t) {
    switch (t) {
    case TipoGrupo::Medicao: return "Medição";
    case TipoGrupo::Cota: return "Cota";
    case TipoGrupo::Vazao: return "Vazão";
    case TipoGrupo::Data: return "Data";
    }
    return {};
}

std::string textoTipo(TipoGrupo t) {
    // padded to ten characters (not bytes: "ç" and "ã" take two)
    switch (t) {
    case TipoGrupo::Medicao: return "Medição   ";
    case TipoGrupo::Cota: return "Cota      ";
    case TipoGrupo::Vazao: return "Vazão     ";
    case TipoGrupo::Data: return "Data      ";
    }
    return {};
}

std::optional<TipoGrupo> tipoDeTexto(const std::string& texto) {
    // After trimming, the text must equal an unpadded name exactly. Any other text gives no type.
    std::string_view t = trim(texto);
    for (auto k : {TipoGrupo::Medicao, TipoGrupo::Cota, TipoGrupo::Vazao, TipoGrupo::Data})
        if (t == nomeTipo(k)) return k;
    return std::nullopt;
}

std::string GrupoPontos::caption(char separador) const {
    // Only numeric bounds get the decimal separator; date bounds are left as written.
    auto valor = [&](std::string v) {
        if (Tipo != TipoGrupo::Data && separador != '.')
            std::replace(v.begin(), v.end(), '.', separador);
        return v;
    };
    // The layout is padded kind, bounds, then two trailing spaces; descricaoGrupo cuts the caption
    // apart by this layout.
    return textoTipo(Tipo) + valor(De) + " a " + valor(Ate) + "  ";
}

// ---------------------------------------------------------------- criterion

bool atendeCriterio(const db::Medida& m, const CriterioCor& c) {
    switch (c.Tipo) {
    // All ranges include both ends. An undated measurement never matches a date criterion.
    case TipoGrupo::Data: return m.Data && *m.Data >= c.Data1 && *m.Data <= c.Data2;
    case TipoGrupo::Cota: return m.Cota >= c.V1 && m.Cota <= c.V2;
    case TipoGrupo::Vazao: return m.Vazao >= c.V1 && m.Vazao <= c.V2;
    case TipoGrupo::Medicao: return m.Numero >= c.V1 && m.Numero <= c.V2;
    }
    return false;
}

GrupoPontos grupoDoCriterio(const CriterioCor& c, Cor cor) {
    GrupoPontos g;
    g.Tipo = c.Tipo;
    g.Cor = cor & 0xFFFFFFu;
    switch (c.Tipo) {
    case TipoGrupo::Data:
        g.De = c.Data1.display();
        g.Ate = c.Data2.display();
        break;
    case TipoGrupo::Cota:
    case TipoGrupo::Vazao:
        // Stage and discharge bounds get two decimals, and measurement numbers none.
        g.De = fixed(c.V1, 2);
        g.Ate = fixed(c.V2, 2);
        break;
    case TipoGrupo::Medicao:
        g.De = fixed(c.V1, 0);
        g.Ate = fixed(c.V2, 0);
        break;
    }
    return g;
}

// ---------------------------------------------------------------- the charts' state

void DadosGraficos::carregar(std::vector<db::Medida> medidas) {
    // Copies flagged as mandatory points are dropped, so positions index real measurements only.
    // Everything derived from the previous data is reset, but the charts are untouched until
    // redesenhar.
    medidas_.clear();
    // mandatory-point copies are not measurements
    for (auto& m : medidas)
        if (m.Ponto_obrigatorio == 0) medidas_.push_back(std::move(m));
    pos_.reset();
    cor_ = CorInicial;
    grupos_.clear();
    lista_.clear();
    linhaDoGrupo_.clear();
    selecoes_.clear();
}

const db::Medida* DadosGraficos::atual() const {
    // No position yet, or one past the end, gives null.
    if (!pos_ || *pos_ >= medidas_.size()) return nullptr;
    return &medidas_[*pos_];
}

// Marks the measurement on each present chart where it has a value for that chart's quantity; null
// entries of g are skipped.
void DadosGraficos::marcar(const db::Medida& m, Cor cor, int tipo, const GraficosDados& g) {
    for (int i = 0; i < NumGraficosDados; ++i) {
        ChartModel* c = g[static_cast<size_t>(i)];
        if (!c) continue;
        auto x = valorX(m, kGrandezas[static_cast<size_t>(i)]);
        if (!x) continue;
        c->setDataColor(cor);
        c->markAt(*x, m.Cota, tipo);
    }
}

void DadosGraficos::circulo(const db::Medida& m, const GraficosDados& g) {
    for (int i = 0; i < NumGraficosDados; ++i) {
        ChartModel* c = g[static_cast<size_t>(i)];
        if (!c) continue;
        // The previous circle goes first, leaving at most one per chart. A chart where the
        // measurement has no value is left without one.
        c->removeMarker();
        if (auto x = valorX(m, kGrandezas[static_cast<size_t>(i)]))
            c->putMarker(*x, m.Cota, CorCirculo, MarkCircle);
    }
}

void DadosGraficos::adicionarGrupo(const GrupoPontos& grupo) {
    grupos_.push_back(grupo);
    // A group equal to the last shown row reuses that row, so several groups can map to one line
    // of lista_.
    if (lista_.empty() || !(lista_.back() == grupo)) lista_.push_back(grupo);
    linhaDoGrupo_.push_back(lista_.size() - 1);
}

// Out-of-range indices are ignored. The bounds become the shortest text of the numbers, and the
// group's shared row is rewritten to match.
void DadosGraficos::atualizarGrupo(std::size_t grupo, double de, double ate) {
    if (grupo >= grupos_.size()) return;
    auto& gr = grupos_[grupo];
    gr.De = shortest(de);
    gr.Ate = shortest(ate);
    std::size_t linha = linhaDoGrupo_[grupo];
    if (linha < lista_.size()) lista_[linha] = gr;
}

void DadosGraficos::redesenhar(const GraficosDados& g) {
    // All grouping state is dropped and every chart cleared. With no measurements the charts stay
    // empty and pos_ unset, so atual returns null.
    grupos_.clear();
    lista_.clear();
    linhaDoGrupo_.clear();
    selecoes_.clear();
    pos_.reset();
    cor_ = CorInicial;
    for (ChartModel* c : g)
        if (c) {
            c->clear();
            c->setPenStyle(PenStyle::Solid);
            c->setLineWidth(1);
        }
    if (medidas_.empty()) return;

    auto e = extremosDados(medidas_);
    for (int i = 0; i < NumGraficosDados; ++i) {
        ChartModel* c = g[static_cast<size_t>(i)];
        if (!c) continue;
        if (const auto& x = e.x[static_cast<size_t>(i)]) {
            // a logarithmic axis keeps its scale and gets a range that holds every point
            auto f = c->scaleX().logarithmic() ? faixaDadosLog(x->min, x->max)
                                               : faixaDados(x->min, x->max);
            c->scaleX().setRange(f[0], f[1]);
        }
        if (e.cota) {
            auto f = c->scaleY().logarithmic() ? faixaDadosLog(e.cota->min, e.cota->max)
                                               : faixaDados(e.cota->min, e.cota->max);
            c->scaleY().setRange(f[0], f[1]);
        }
    }

    // Every measurement is marked black except the first, which is marked in CorInicial. The first
    // then becomes group 0, covering its own number, marked in cor_ and circled.
    for (std::size_t i = 0; i < medidas_.size(); ++i)
        marcar(medidas_[i], i == 0 ? CorInicial : cores::Preto, MarkCross, g);

    pos_ = 0;
    const auto& m = medidas_.front();
    // The entry is {De, Ate, index of its group in grupos_}.
    selecoes_.push_back({m.Numero, m.Numero, 0});
    adicionarGrupo({TipoGrupo::Medicao, shortest(m.Numero), shortest(m.Numero), cor_});
    marcar(m, cor_, MarkCross, g);
    circulo(m, g);
}

bool DadosGraficos::avancar(const GraficosDados& g) {
    if (!podeAvancar()) return false;
    ++*pos_;
    const auto& m = medidas_[*pos_];
    for (ChartModel* c : g)
        if (c) c->removeMarker();
    marcar(m, cor_, MarkCross, g);
    circulo(m, g);
    // The selection grows only when the new number passes its upper bound. With 3..5, stepping to
    // 6 makes it 3..6 and rewrites the group's bounds; steps inside the range change nothing.
    if (!selecoes_.empty() && m.Numero > selecoes_.back().Ate) {
        auto& s = selecoes_.back();
        s.Ate = m.Numero;
        atualizarGrupo(s.Grupo, s.De, s.Ate);
    }
    return true;
}

bool DadosGraficos::voltar(const GraficosDados& g) {
    if (!podeVoltar()) return false;
    --*pos_;
    const auto& m = medidas_[*pos_];
    for (ChartModel* c : g)
        if (c) c->removeMarker();
    marcar(m, cor_, MarkCross, g);
    circulo(m, g);
    // Mirrors avancar: only a number below the lower bound lowers it.
    if (!selecoes_.empty() && m.Numero < selecoes_.back().De) {
        auto& s = selecoes_.back();
        s.De = m.Numero;
        atualizarGrupo(s.Grupo, s.De, s.Ate);
    }
    return true;
}

void DadosGraficos::novoGrupo(Cor cor, const GraficosDados& g) {
    const db::Medida* m = atual();
    if (!m) return;
    for (ChartModel* c : g)
        if (c) c->removeMarker();
    cor_ = cor & 0xFFFFFFu;
    marcar(*m, cor_, MarkCross, g);
    circulo(*m, g);
    // The selection's group index is grupos_.size() before adding, which is the new group's
    // position, so atualizarGrupo finds it later.
    selecoes_.push_back({m->Numero, m->Numero, grupos_.size()});
    adicionarGrupo({TipoGrupo::Medicao, shortest(m->Numero), shortest(m->Numero), cor_});
}

std::size_t DadosGraficos::colorir(const CriterioCor& c, Cor cor, const GraficosDados& g) {
    std::vector<const db::Medida*> escolhidas;
    for (const auto& m : medidas_)
        if (atendeCriterio(m, c)) escolhidas.push_back(&m);
    // With no matching measurement, no group is added and the charts stay as they are.
    if (escolhidas.empty()) return 0;
    adicionarGrupo(grupoDoCriterio(c, cor));
    // the red circle stays on top of the new marks
    std::array<bool, NumGraficosDados> tinha{};
    // removeMarker's result records which charts had the circle, so only those get it back after
    // the new marks.
    for (int i = 0; i < NumGraficosDados; ++i)
        if (ChartModel* ch = g[static_cast<size_t>(i)]) tinha[static_cast<size_t>(i)] = ch->removeMarker();
    for (const db::Medida* m : escolhidas) marcar(*m, cor & 0xFFFFFFu, MarkCross, g);
    for (int i = 0; i < NumGraficosDados; ++i)
        if (ChartModel* ch = g[static_cast<size_t>(i)]; ch && tinha[static_cast<size_t>(i)])
            ch->restoreMarker();
    return escolhidas.size();
}

std::optional<std::size_t> DadosGraficos::medidaDoItem(Grandeza q, const ChartItem& item) const {
    // An item is matched through the coordinate texts, not the doubles, so values that print the
    // same compare equal. The first such measurement wins.
    std::string tx = textoCoordenada(item.x), ty = textoCoordenada(item.y);
    for (std::size_t i = 0; i < medidas_.size(); ++i) {
        auto x = valorX(medidas_[i], q);
        if (x && textoCoordenada(*x) == tx && textoCoordenada(medidas_[i].Cota) == ty) return i;
    }
    return std::nullopt;
}

void DadosGraficos::selecionar(std::size_t pos, Grandeza q, ChartModel& grafico) {
    if (pos >= medidas_.size()) return;
    // Moves the position and marks only this chart, with a bold cross in the current colour.
    // Selections and groups are not changed.
    pos_ = pos;
    const auto& m = medidas_[pos];
    grafico.removeMarker();
    if (auto x = valorX(m, q)) grafico.putMarker(*x, m.Cota, cor_, MarkBoldCross);
}

// ---------------------------------------------------------------- fitting the groups

std::string condicaoGrupo(const GrupoPontos& g) {
    auto numero = [&g](const std::string& v) {
        // A bound is checked to be a number, then used trimmed as written.
        if (!parseNumber(v))
            throw Error("Conjunto de pontos \"" + g.caption() + "\": limite \"" + v +
                            "\" não é um número.",
                        "Erro");
        return std::string(trim(v));
    };
    auto data = [&g](const std::string& v) {
        auto d = Date::fromDisplay(trim(v));
        if (!d)
            throw Error("Conjunto de pontos \"" + g.caption() + "\": limite \"" + v +
                            "\" não é uma data dd/mm/aaaa.",
                        "Erro");
        // month first, as the date literals of stored conditions
        std::string s = d->display(); // dd/mm/yyyy
        // So 05/03/2020 becomes 03/05/2020.
        return s.substr(3, 2) + "/" + s.substr(0, 2) + "/" + s.substr(6, 4);
    };
    switch (g.Tipo) {
    case TipoGrupo::Medicao:
        // Both bounds are inclusive, as in atendeCriterio.
        return "(numero >= " + numero(g.De) + " and numero <= " + numero(g.Ate) + ")";
    case TipoGrupo::Cota:
        return "(cota >= " + numero(g.De) + " and cota <= " + numero(g.Ate) + ")";
    case TipoGrupo::Vazao:
        return "(vazao >= " + numero(g.De) + " and vazao <= " + numero(g.Ate) + ")";
    case TipoGrupo::Data:
        return "(data >= '" + data(g.De) + "'" + " and data <= '" + data(g.Ate) + "')";
    }
    return {};
}

std::string descricaoGrupo(const GrupoPontos& g, char separador) {
    // Dropping the padded prefix and the two trailing spaces leaves "De a Ate", giving for example
    // "Cota 10 a 20".
    std::string c = g.caption(separador);
    // the kind without its padding, then the bounds
    return nomeTipo(g.Tipo) + " " + c.substr(textoTipo(g.Tipo).size(), c.size() - textoTipo(g.Tipo).size() - 2);
}

int ajustarGrupo(fitting::Analise& a, const GrupoPontos& g, int algoritmo, int parm) {
    // A group is refused once the analysis has 100 segments.
    if (a.NumTrechos() >= 100)
        throw Error("A análise já tem 100 trechos; inicialize o ajuste para traçar outros.", "Atenção");
    const std::string condicao = condicaoGrupo(g);
    // The group's condition is combined with a filter excluding mandatory-point rows. The call
    // returns the new segment's number.
    const int k = a.CriarTrechoPorCriterios({condicao, "and ponto_obrigatorio = 0"}, g.Cor, algoritmo,
                                            parm, a.IdEstacao(), 2);
    try {
        a.AjustarTrecho(k);
    } catch (...) {
        // the curve set stays as it was before this group
        a.Trechos.pop_back();
        throw;
    }
    a.TracarPontosTrecho(k);
    const auto& t = a.Trecho(k);
    // Only a segment with more than one point widens the analysis stage range.
    if (t.Pontos.size() > 1) {
        a.CotaMaxAjuste = std::max(a.CotaMaxAjuste, t.CotaMax);
        a.CotaMinAjuste = std::min(a.CotaMinAjuste, t.CotaMin);
    }
    a.AjusteFeito = true;
    return k;
}

bool mesmasMedidas(const std::vector<db::Medida>& a, const std::vector<db::Medida>& b) {
    // Compares only the real measurements, in order and field by field. Mandatory-point copies in
    // either list are ignored, so lists that differ only in those compare equal.
    auto reais = [](const std::vector<db::Medida>& v) {
        std::vector<const db::Medida*> r;
        for (const auto& m : v)
            if (m.Ponto_obrigatorio == 0) r.push_back(&m);
        return r;
    };
    auto ra = reais(a), rb = reais(b);
    if (ra.size() != rb.size()) return false;
    for (std::size_t i = 0; i < ra.size(); ++i) {
        const auto& x = *ra[i];
        const auto& y = *rb[i];
        if (x.Id_medida != y.Id_medida || x.Numero != y.Numero || x.Cota != y.Cota ||
            x.Vazao != y.Vazao || x.Area != y.Area || x.Velocidade != y.Velocidade ||
            x.Data != y.Data)
            return false;
    }
    return true;
}

} // namespace tarvo::views
