/*
 * Builds the rating table of a curve set and the helpers that print it. CalcularTabela checks the
 * options and puts the chosen segments in curve order with OrdemTrechos. It sets the limit between
 * each pair, either as given or from CotaCruzamento, then walks the stage range at the step. Each
 * row takes the discharge of the first stretch that covers it or, above the top stretch, of the
 * extrapolation. GradeTabela regroups the whole-centimetre rows into 10 cm grid rows, printed
 * through DecimaisVazao, ArredondarVazao and TextoVazaoGrade. ExtrapolacaoParaTabela turns an
 * analysis segment and a method into the stage-to-discharge function that CalcularTabela continues
 * with.
 */
#include "curves/tabela.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "common/error.h"
#include "common/numtext.h"
#include "extrapolation/extrapolacoes.h"
#include "extrapolation/geometria.h"
#include "fitting/diagnostico.h"

namespace tarvo::curves {
namespace {

using fitting::TTrecho;

std::string cm(double v) { return shortest(v) + " cm"; }

// Q1 − Q2 at h, nothing where either curve is undefined.
std::optional<double> diferenca(const TTrecho& t1, const TTrecho& t2, double h) {
    auto q1 = fitting::VazaoCalculadaOpcional(t1, h);
    auto q2 = fitting::VazaoCalculadaOpcional(t2, h);
    if (!q1 || !q2) return std::nullopt;
    return *q1 - *q2;
}

// More rows than this is a range typed by mistake.
constexpr double kMaxLinhas = 1e6;

} // namespace

std::optional<double> CotaCruzamento(const TTrecho& t1, const TTrecho& t2, double a, double b) {
    // Also refuses a NaN bound, since the negated comparison is true for it.
    if (!(b >= a)) return std::nullopt;
    // Sample the overlap and bisect the first change of sign.
    constexpr int kAmostras = 1000;
    // 1001 stages are sampled, a and b included; over [100, 200] they are 0.1 cm apart. An
    // undefined sample clears the previous one, so no bracket spans a stage where either curve has
    // no value.
    std::optional<double> hAnt, fAnt;
    for (int i = 0; i <= kAmostras; ++i) {
        const double h = a + (b - a) * i / kAmostras;
        const auto f = diferenca(t1, t2, h);
        if (!f) {
            hAnt.reset();
            fAnt.reset();
            continue;
        }
        // An exact zero at a sample is returned at once; scanning upward makes it the lowest.
        if (*f == 0) return h;
        // A sign change between consecutive defined samples is bisected: flo keeps the sign at lo,
        // the end sharing the midpoint's sign moves, and the bracket halves until it is at most
        // 1e-9 cm wide.
        if (fAnt && ((*fAnt < 0) != (*f < 0))) {
            double lo = *hAnt, hi = h, flo = *fAnt;
            while (hi - lo > 1e-9) {
                const double m = 0.5 * (lo + hi);
                const auto fm = diferenca(t1, t2, m);
                // An undefined midpoint ends the bisection early, and the middle of the bracket
                // reached so far is returned.
                if (!fm) break;
                if (*fm == 0) return m;
                if ((*fm < 0) == (flo < 0)) {
                    lo = m;
                    flo = *fm;
                } else {
                    hi = m;
                }
            }
            return 0.5 * (lo + hi);
        }
        hAnt = h;
        fAnt = f;
    }
    // Curves that never change sign against each other, or only touch between samples, give
    // nothing.
    return std::nullopt;
}

std::vector<int> OrdemTrechos(const std::vector<TTrecho>& trechos, const std::vector<int>& escolhidos) {
    // Chosen numbers come back unchecked; CalcularTabela checks their range and repeats.
    if (!escolhidos.empty()) return escolhidos;
    std::vector<int> numeros;
    for (size_t i = 0; i < trechos.size(); ++i) numeros.push_back(static_cast<int>(i + 1));
    // stable_sort keeps segments with the same lowest stage in number order.
    std::stable_sort(numeros.begin(), numeros.end(), [&](int a, int b) {
        return trechos[static_cast<size_t>(a - 1)].CotaMin < trechos[static_cast<size_t>(b - 1)].CotaMin;
    });
    return numeros;
}

TabelaCotaVazao CalcularTabela(const std::vector<TTrecho>& trechos, const OpcoesTabela& o) {
    if (trechos.empty()) throw Error("Não há trechos ajustados para montar a tabela de cotas e vazões.");
    if (o.Passo < 1)
        throw Error("Passo da tabela inválido (" + std::to_string(o.Passo) +
                    " cm): deve ser um número inteiro de centímetros maior que zero.");

    // The segments, in curve order.
    const std::vector<int> numeros = OrdemTrechos(trechos, o.Trechos);
    // Each chosen number must name an existing segment and appear once; a repeat would give the
    // same segment two stretches.
    std::set<int> vistos;
    for (int n : numeros) {
        if (n < 1 || n > static_cast<int>(trechos.size()))
            throw Error("Trecho " + std::to_string(n) + " inexistente: a curva tem " +
                        std::to_string(trechos.size()) + " trecho(s).");
        if (!vistos.insert(n).second)
            throw Error("O trecho " + std::to_string(n) + " foi escolhido mais de uma vez.");
    }
    // Maps a position in curve order to its segment: trecho(0) is the lowest in the curve, not
    // segment 1.
    auto trecho = [&](size_t i) -> const TTrecho& { return trechos[static_cast<size_t>(numeros[i] - 1)]; };

    TabelaCotaVazao r;
    r.Passo = o.Passo;
    // Each stretch starts with its segment's own range; the boundary steps below overwrite the
    // ends that meet a neighbour.
    for (size_t i = 0; i < numeros.size(); ++i)
        r.Faixas.push_back({numeros[i], trecho(i).CotaMin, trecho(i).CotaMax,
                            trecho(i).Algoritmo == fitting::AlgPotencial});

    // numeros is never empty here, so this cannot wrap: it holds either the non-empty choice or
    // every segment of a non-empty set.
    const size_t fronteiras = numeros.size() - 1;
    if (!o.Limites.empty()) {
        if (o.Limites.size() != fronteiras)
            throw Error("São " + std::to_string(numeros.size()) + " trechos: informe " +
                        std::to_string(fronteiras) + " limite(s) entre eles, não " +
                        std::to_string(o.Limites.size()) + ".");
        for (size_t i = 0; i < fronteiras; ++i) {
            const double l = o.Limites[i];
            // A given limit must lie between the lower segment's lowest stage and the upper
            // segment's highest; segments 100–300 and 250–500 accept any limit in [100, 500].
            const double lo = trecho(i).CotaMin, hi = trecho(i + 1).CotaMax;
            if (!std::isfinite(l) || l < lo || l > hi)
                throw Error("Limite " + std::to_string(i + 1) + " (" + cm(l) + ") fora dos trechos " +
                            std::to_string(numeros[i]) + " e " + std::to_string(numeros[i + 1]) +
                            " (de " + cm(lo) + " a " + cm(hi) + ").");
            // Limits must strictly increase, so every middle stretch has a positive length.
            if (i > 0 && !(l > o.Limites[i - 1]))
                throw Error("Limites fora de ordem: o limite " + std::to_string(i + 1) + " (" + cm(l) +
                            ") deve ficar acima do limite " + std::to_string(i) + " (" +
                            cm(o.Limites[i - 1]) + ").");
            r.Faixas[i].Fim = l;
            r.Faixas[i + 1].Inicio = l;
            r.Limites.push_back(l);
        }
    } else {
        for (size_t i = 0; i < fronteiras; ++i) {
            const TTrecho& a = trecho(i);
            const TTrecho& b = trecho(i + 1);
            // Ranges that touch or are apart keep their own ends. Rows strictly between a.CotaMax
            // and b.CotaMin match no stretch and get no discharge, and the lower segment's top is
            // recorded as the limit.
            if (b.CotaMin >= a.CotaMax) {
                // Touching or apart: each keeps its own range; between them "sem curva".
                r.Faixas[i].Fim = a.CotaMax;
                r.Faixas[i + 1].Inicio = b.CotaMin;
                r.Limites.push_back(a.CotaMax);
                continue;
            }
            // For overlapping ranges the limit is the lowest crossing inside the overlap, else its
            // middle: 100–250 and 200–400 with no crossing give 225.
            const double lo = b.CotaMin, hi = std::min(a.CotaMax, b.CotaMax);
            const double l = CotaCruzamento(a, b, lo, hi).value_or(0.5 * (lo + hi));
            r.Faixas[i].Fim = l;
            r.Faixas[i + 1].Inicio = l;
            r.Limites.push_back(l);
        }
        // Automatic limits can still leave a stretch ending below its start, or starting below the
        // previous one. The table is then refused so the caller gives the limits; given limits
        // skip this because they were checked above.
        for (size_t i = 1; i < r.Faixas.size(); ++i)
            if (r.Faixas[i].Fim < r.Faixas[i].Inicio || r.Faixas[i].Inicio < r.Faixas[i - 1].Inicio)
                throw Error("Os trechos " + std::to_string(numeros[i - 1]) + " e " +
                            std::to_string(numeros[i]) +
                            " se sobrepõem de modo que os limites ficam fora de ordem: informe os limites.");
    }

    // Rows above the end of this last stretch can only come from the extrapolation.
    const FaixaTrechoTabela& topo = r.Faixas.back();
    double fim = topo.Fim;
    if (o.Extrapolacao) {
        if (!(o.Extrapolacao->Alvo > topo.Fim))
            throw Error("A cota alvo da extrapolação (" + cm(o.Extrapolacao->Alvo) +
                        ") deve ficar acima da maior cota do trecho " + std::to_string(topo.Trecho) +
                        " (" + cm(topo.Fim) + ").");
        if (!o.Extrapolacao->Vazao) throw Error("Extrapolação sem curva.");
        r.Extrapolacao = o.Extrapolacao;
        fim = o.Extrapolacao->Alvo;
    }
    // The default range is widened to whole centimetres: a start of 102.4 and a target of 850.3
    // give 102 to 851.
    r.De = o.De.value_or(std::floor(r.Faixas.front().Inicio));
    r.Ate = o.Ate.value_or(std::ceil(fim));
    if (!std::isfinite(r.De) || !std::isfinite(r.Ate) || r.De > r.Ate)
        throw Error("Intervalo de cotas inválido: de " + cm(r.De) + " a " + cm(r.Ate) + ".");
    // Caps the row count before any row is made.
    if ((r.Ate - r.De) / o.Passo > kMaxLinhas)
        throw Error("Intervalo de cotas grande demais para o passo de " + std::to_string(o.Passo) +
                    " cm (mais de um milhão de linhas).");

    // Diagnostics run once per power-law stretch, not per row; other stretches get no bands.
    std::vector<std::optional<fitting::DiagnosticoTrecho>> diag(r.Faixas.size());
    for (size_t i = 0; i < r.Faixas.size(); ++i)
        if (r.Faixas[i].Potencial) diag[i] = fitting::DiagnosticarTrecho(trecho(i), false);

    // The 1e-9 keeps a quotient landing just under a whole number from losing the last row. De
    // 100, Ate 200 and step 10 give n = 10 and 11 rows; an Ate between steps ends on the last step
    // below it.
    const long long n = static_cast<long long>(std::floor((r.Ate - r.De) / o.Passo + 1e-9));
    r.Linhas.reserve(static_cast<size_t>(n + 1));
    for (long long k = 0; k <= n; ++k) {
        LinhaTabela l;
        // Each stage is De plus a whole multiple of the step, not a running sum, so rounding does
        // not accumulate.
        l.Cota = r.De + static_cast<double>(k * o.Passo);
        // The first stretch containing the stage wins, so a stage equal to a limit belongs to the
        // lower segment.
        for (size_t i = 0; i < r.Faixas.size(); ++i) {
            const auto& f = r.Faixas[i];
            if (l.Cota < f.Inicio || l.Cota > f.Fim) continue;
            l.Trecho = f.Trecho;
            l.Vazao = fitting::VazaoCalculadaOpcional(trecho(i), l.Cota);
            if (l.Vazao && diag[i]) {
                if (auto b = fitting::FaixaNaCota(trecho(i), *diag[i], l.Cota)) {
                    l.Confianca = std::make_pair(b->ConfInf, b->ConfSup);
                    l.Predicao = std::make_pair(b->PredInf, b->PredSup);
                }
            }
            break;
        }
        // Only rows no stretch covers, above the top stretch's end and up to the target, use the
        // extrapolation; they carry the top segment's number.
        if (l.Trecho == 0 && r.Extrapolacao && l.Cota > topo.Fim && l.Cota <= r.Extrapolacao->Alvo) {
            l.Trecho = topo.Trecho;
            l.Extrapolada = true;
            l.Vazao = r.Extrapolacao->Vazao(l.Cota);
        }
        // A row without discharge drops its segment number unless it is extrapolated.
        if (!l.Vazao) l.Trecho = l.Extrapolada ? l.Trecho : 0;
        r.Linhas.push_back(std::move(l));
    }
    return r;
}

std::vector<LinhaGrade> GradeTabela(const TabelaCotaVazao& t) {
    std::vector<LinhaGrade> g;
    for (const auto& l : t.Linhas) {
        const double cota = std::round(l.Cota);
        // A user-given De with a fraction gives rows with no whole-centimetre stage, and those
        // rows have no cell.
        if (std::abs(cota - l.Cota) > 1e-9) continue;  // only whole centimetres have a cell
        // 127 gives base 120 and cell 7; −3 gives base −10 and cell 7.
        const double base = std::floor(cota / 10.0) * 10.0;
        // Stages ascend, so each base opens one grid row. A 10 cm block without whole-centimetre
        // rows has none, and cells that are not rows keep NaTabela false.
        if (g.empty() || g.back().Cota != base) {
            LinhaGrade nova;
            nova.Cota = base;
            g.push_back(nova);
        }
        auto& c = g.back().Celulas[static_cast<size_t>(cota - base)];
        c.NaTabela = true;
        if (l.Vazao) c.Vazao = ArredondarVazao(*l.Vazao);
    }
    return g;
}

namespace {
// Scales by 10^d, rounds halves away from zero and scales back.
double arredondar(double q, int d) {
    const double e = std::pow(10.0, d);
    return std::round(q * e) / e;
}
} // namespace

int DecimaisVazao(double q) {
    // 99.996 is not below 10, rounds to 100.00 at 2 decimals, and so gets 1 decimal: 100.0.
    if (std::abs(arredondar(q, 3)) < 10) return 3;
    if (std::abs(arredondar(q, 2)) < 100) return 2;
    return 1;
}

double ArredondarVazao(double q) { return arredondar(q, DecimaisVazao(q)); }

std::string TextoVazaoGrade(double q, char separador) {
    std::string s = fixed(ArredondarVazao(q), DecimaisVazao(q));
    // A negative value rounding to zero can come out signed; the sign is dropped so zero prints
    // unsigned.
    if (s == "-0.000" || s == "-0.00" || s == "-0.0") s.erase(0, 1);
    for (char& c : s)
        if (c == '.') c = separador;
    return s;
}

std::string DescricaoExtrapolacao(const ExtrapolacaoTabela& e) {
    switch (e.Metodo) {
    case fitting::ExtrapLogaritmica: return "Logarítmica";
    case fitting::ExtrapStevens: return "Stevens";
    // Manning and any other method number take this branch.
    default: return "Manning (K = " + shortest(e.KManning) + ")";
    }
}

ExtrapolacaoTabela ExtrapolacaoParaTabela(const fitting::Analise& a, int s, int metodo, double alvo,
                                          double k) {
    const TTrecho& t = extrapolation::TrechoParaExtrapolar(a, s);
    if (!(alvo > t.CotaMax))
        throw Error("A cota alvo da extrapolação (" + cm(alvo) + ") deve ficar acima da maior cota do trecho " +
                    std::to_string(s) + " (" + cm(t.CotaMax) + ").");
    ExtrapolacaoTabela e;
    e.Metodo = metodo;
    e.Alvo = alvo;
    // ExtrapolacaoLogaritmica is called for its checks and its result is not kept. The function
    // prolongs the segment's power law from a fresh copy holding only its algorithm, A, N and H0.
    if (metodo == fitting::ExtrapLogaritmica) {
        extrapolation::ExtrapolacaoLogaritmica(t, a.CotaMaxAjuste, alvo, 0, s);
        TTrecho curva;
        curva.Algoritmo = t.Algoritmo;
        curva.A = t.A;
        curva.N = t.N;
        curva.H0 = t.H0;
        e.Vazao = [curva](double h) { return fitting::VazaoCalculadaOpcional(curva, h); };
        return e;
    }
    // pontos is a copy. The lambdas capture it and the Stevens line by value, so the function
    // stays usable after the analysis changes.
    const auto pontos = a.PontosSecao;
    if (metodo == fitting::ExtrapStevens) {
        extrapolation::RetaStevens reta;
        extrapolation::ExtrapolacaoStevens(t, pontos, a.Medidas, alvo, 0, s, nullptr, &reta);
        e.Vazao = [pontos, reta](double h) -> std::optional<double> {
            const auto g = extrapolation::CARGEO(pontos, h / 100.0);
            // Stages are in cm and the section geometry takes metres, hence h / 100. The Stevens
            // line conveyance = b·Q + c is solved for Q.
            return (extrapolation::FatorConducao(g.Area, g.RaioHidraulico) - reta.c) / reta.b;
        };
        return e;
    }
    // Reached only by methods other than logarithmic and Stevens.
    if (metodo != fitting::ExtrapManning) throw Error("Método de extrapolação desconhecido.");
    // The negated test also refuses a NaN K; isfinite refuses infinity.
    if (!(k > 0) || !std::isfinite(k)) throw Error("O K de Manning deve ser um número maior que zero.");
    extrapolation::PrepararManning(t, pontos, a.Medidas, alvo, 0, s);
    e.KManning = k;
    e.Vazao = [pontos, k](double h) -> std::optional<double> {
        const auto g = extrapolation::CARGEO(pontos, h / 100.0);
        return k * extrapolation::FatorConducao(g.Area, g.RaioHidraulico);
    };
    return e;
}

} // namespace tarvo::curves
