/*
 * Builds the text pieces of a station's summary: captions, validity lines cut to a fixed size,
 * per-measurement deviation rows, coefficient lines, extrapolation tables, the linked parameter
 * tree of a segment and its diagnostic lines. ResumoEstacao keeps its entries in the order added,
 * and an extrapolation can only be added once the curve entry with its segment number is there.
 * Numbers go through Fixo, which writes "---" for non-finite values and puts the caller's
 * separator in place of '.'.
 */
#include "curves/resumo.h"

#include <algorithm>
#include <cmath>

#include "common/error.h"
#include "common/numtext.h"
#include "reports/planilhas.h"

namespace tarvo::curves {

// Counts UTF-8 characters, not bytes, so a cut never splits a multi-byte character: "ação" with
// maxChars 2 gives "aç". Text within the limit comes back whole; maxChars 0 gives "".
std::string CortarTexto(const std::string& s, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // a character starts at every byte that is not a continuation byte
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == maxChars) return s.substr(0, i);
            ++chars;
        }
    }
    return s;
}

// No lines means the selection has no condition, shown as kTodasMedicoes.
std::vector<std::string> LinhasValidade(const std::vector<std::string>& linhas) {
    std::vector<std::string> out;
    if (linhas.empty()) {
        out.emplace_back(kTodasMedicoes);
        return out;
    }
    const size_t max = kMaxLinhasValidade;
    // Over the limit, one line is given up to the count line, so the result never exceeds
    // kMaxLinhasValidade: with a limit of 5 and 8 lines, 4 are kept and "... e mais 4 linhas"
    // follows.
    const size_t guardadas = linhas.size() > max ? max - 1 : linhas.size();
    for (size_t i = 0; i < guardadas; ++i)
        out.push_back(CortarTexto(linhas[i], kTamanhoLinhaValidade));
    if (linhas.size() > max)
        out.push_back("... e mais " + std::to_string(linhas.size() - guardadas) + " linhas");
    return out;
}

std::string CaptionCurva(const fitting::TTrecho& t) {
    if (t.Algoritmo == fitting::AlgPotencial) return "Potencial";
    return "Polinomial, grau " + std::to_string(t.Grau);
}

// Short caption of a method; NomeMetodoExtrapolacao gives the full name. An unknown method gives
// an empty text in both.
std::string CaptionExtrapolacao(int metodo) {
    switch (metodo) {
    case fitting::ExtrapLogaritmica: return "Logarítmo";
    case fitting::ExtrapStevens: return "Stevens";
    case fitting::ExtrapManning: return "Manning";
    default: return std::string();
    }
}

std::string NomeMetodoExtrapolacao(int metodo) {
    switch (metodo) {
    case fitting::ExtrapLogaritmica: return "Logarítmico";
    case fitting::ExtrapStevens: return "Stevens";
    case fitting::ExtrapManning: return "Manning";
    default: return std::string();
    }
}

// ---------------------------------------------------------------- entries

const EntradaResumo& ResumoEstacao::AdicionarCurva(const fitting::TTrecho& t, int k,
                                                   const std::vector<std::string>& validade) {
    EntradaResumo e;
    e.Caption = CaptionCurva(t);
    e.Tipo = EntradaCurva;
    e.Numero = k;
    e.Validade = LinhasValidade(validade);
    e.NumValidade = static_cast<int>(e.Validade.size());
    // Keeps only the low 24 bits of the colour, dropping the top byte.
    e.Cor = t.Cor & 0xFFFFFFu;
    entradas_.push_back(std::move(e));
    return entradas_.back();
}

const EntradaResumo& ResumoEstacao::AdicionarExtrapolacao(const fitting::tExtrapolacao& x,
                                                          int trecho, int indice,
                                                          std::optional<double> cotaAlvo) {
    // The extrapolation entry refers to a segment's curve entry by number, so that entry must have
    // been added first.
    if (!TemCurva(trecho)) throw Error(kProblemaExtrapolacao, "Erro");
    EntradaResumo e;
    e.Caption = CaptionExtrapolacao(x.Metodo);
    e.Tipo = EntradaExtrapolacao;
    e.Numero = trecho;
    e.IndiceExtrapolacao = indice;
    // Without a target stage, the stage of the last extrapolated point is used.
    e.CotaExtrapolada = cotaAlvo ? *cotaAlvo : x.PontosExtrapolados.back().Cota;
    e.Cor = x.Cor & 0xFFFFFFu;
    entradas_.push_back(std::move(e));
    return entradas_.back();
}

// Linear scan over the entries, matching only curve entries.
bool ResumoEstacao::TemCurva(int trecho) const {
    return std::any_of(entradas_.begin(), entradas_.end(), [trecho](const EntradaResumo& e) {
        return e.Tipo == EntradaCurva && e.Numero == trecho;
    });
}

std::vector<const EntradaResumo*> ResumoEstacao::Curvas() const {
    std::vector<const EntradaResumo*> v;
    for (const auto& e : entradas_)
        if (e.Tipo == EntradaCurva) v.push_back(&e);
    return v;
}

std::vector<const EntradaResumo*> ResumoEstacao::Extrapolacoes() const {
    std::vector<const EntradaResumo*> v;
    for (const auto& e : entradas_)
        if (e.Tipo == EntradaExtrapolacao) v.push_back(&e);
    return v;
}

// ---------------------------------------------------------------- pages

std::string Fixo(double v, int decimais, char separador) {
    // Non-finite values (a failed fit, a zero division) print as "---" instead of "nan" or "inf".
    if (!std::isfinite(v)) return "---";
    // halves away from zero on the decimal digits, as the spreadsheets write them
    std::string s = reports::textoFixo(v, decimais, 15);
    // Numbers come out with '.'; the caller's separator replaces it.
    if (separador != '.') std::replace(s.begin(), s.end(), '.', separador);
    return s;
}

// One row per point of the segment, in its stored order.
std::vector<LinhaDesvioResumo> DesviosTrecho(const fitting::TTrecho& t) {
    std::vector<LinhaDesvioResumo> v;
    v.reserve(t.Pontos.size());
    for (const db::Medida& m : t.Pontos) {
        LinhaDesvioResumo l;
        l.Numero = m.Numero;
        l.Data = m.Data;
        l.Cota = m.Cota;
        l.Vazao = m.Vazao;
        // a polynomial whose fit failed has no curve to compare with
        if (!(t.Algoritmo == fitting::AlgPolinomial && t.Grau < 0))
            l.VazaoC = fitting::VazaoCalculadaOpcional(t, m.Cota);
        // A non-finite computed discharge is treated as none, so no deviation follows from it.
        if (l.VazaoC && !std::isfinite(*l.VazaoC)) l.VazaoC.reset();
        // Same formula as the official deviation; a measured discharge of 0 leaves the deviation
        // empty.
        if (l.VazaoC && m.Vazao != 0) l.Desvio = (*l.VazaoC - m.Vazao) / m.Vazao * 100.0;
        v.push_back(l);
    }
    return v;
}

// Six columns: number, date, stage, measured discharge, computed discharge, deviation; each
// missing value shows as "---".
std::vector<std::string> TextosDesvio(const LinhaDesvioResumo& l, char separador) {
    auto opcional = [separador](const std::optional<double>& x, const char* sufixo) {
        return x ? Fixo(*x, 2, separador) + sufixo : std::string("---");
    };
    return {shortest(l.Numero),
            l.Data ? l.Data->display() : std::string(),
            Fixo(l.Cota, 2, separador),
            Fixo(l.Vazao, 2, separador),
            opcional(l.VazaoC, ""),
            opcional(l.Desvio, "%")};
}

std::vector<std::string> LinhasCoeficientes(const fitting::TTrecho& t, char separador) {
    std::vector<std::string> v;
    // Clipping the degree keeps the index within ParmPoli; a negative degree (failed fit) gives no
    // lines.
    const int grau = std::min(t.Grau, fitting::kNumCoeficientes - 1);
    for (int i = 0; i <= grau; ++i)
        v.push_back(std::to_string(i) + "  " +
                    Fixo(t.ParmPoli[static_cast<size_t>(i)], 5, separador));
    return v;
}

std::vector<std::vector<std::string>> TabelaExtrapolacao(const fitting::tExtrapolacao& e,
                                                         char separador) {
    std::vector<std::vector<std::string>> v;
    for (size_t i = 0; i < static_cast<size_t>(fitting::kPontosExtrapolacao); ++i)
        v.push_back({Fixo(e.PontosExtrapolados[i].Cota, 2, separador),
                     Fixo(e.PontosExtrapolados[i].Vazao, 2, separador),
                     Fixo(e.AreaMolhada[i], 2, separador),
                     Fixo(e.FatorConducao[i], 2, separador)});
    return v;
}

// ---------------------------------------------------------------- parameters tree

std::vector<PontoObrigatorioResumo> LerPontosObrigatorios(db::Database& db, int k,
                                                          int64_t estacao) {
    // both numbers are integers written by the program, never user text
    auto st = db.prepare("select cota, vazao,count(*) as peso from medida where ponto_obrigatorio=" +
                         std::to_string(k) + " and Estacao = " + std::to_string(estacao) +
                         " group by cota, vazao");
    std::vector<PontoObrigatorioResumo> v;
    while (st.step()) v.push_back({st.getDouble(0), st.getDouble(1), st.getInt(2)});
    return v;
}

// The tree nodes are HTML text: each label is an underlined link in the segment's colour.
std::string Link(const std::string& link, const std::string& cor, const std::string& texto) {
    return "<U><A href=\"" + link + "\"><FONT color=\"" + cor + "\">" + texto + "</FONT></A></U>";
}

// Root node of type 20, then Parâmetros, Validade and Amplitude das medições, then Pontos
// obrigatórios and Avisos only when there are any. Group nodes take negative types and their
// leaves numbered ones.
NoParametro NoCurva(const fitting::TTrecho& t, int k, const std::vector<std::string>& validade,
                    const std::vector<PontoObrigatorioResumo>& obrigatorios, char separador,
                    const std::vector<fitting::AvisoAjuste>& avisos) {
    const std::string cor = fitting::CorHtml(t.Cor);
    const std::string ks = std::to_string(k);
    auto no = [&](const std::string& link, const std::string& texto, int tipo,
                  std::string valor = std::string()) {
        NoParametro n;
        n.Texto = Link(link, cor, texto);
        n.Tipo = tipo;
        n.Valor = std::move(valor);
        return n;
    };
    const std::string titulo = t.Algoritmo == fitting::AlgPotencial
                                   ? "Potencial"
                                   : "Polinomial, grau " + std::to_string(t.Grau);
    NoParametro curva = no("curva" + ks, titulo, 20);

    NoParametro parametros = no("curva" + ks, "Parâmetros", -20);
    if (t.Algoritmo == fitting::AlgPotencial) {
        parametros.Filhos.push_back(no("parmExpK", "k  " + Fixo(t.A, 6, separador), 21));
        parametros.Filhos.push_back(no("parmExpM", "m  " + Fixo(t.N, 6, separador), 22));
        parametros.Filhos.push_back(no("parmExpH0", "h0 " + Fixo(t.H0, 2, separador), 23));
        parametros.Filhos.push_back(no("parmExpH0", "R  " + Fixo(t.R, 5, separador), 23));
    } else {
        const int grau = std::min(t.Grau, fitting::kNumCoeficientes - 1);
        for (int j = 0; j <= grau; ++j) {
            const double c = t.ParmPoli[static_cast<size_t>(j)];
            parametros.Filhos.push_back(no("parmExpK",
                                           "k" + std::to_string(j) + " " + Fixo(c, 11, separador),
                                           21 + j, Fixo(c, 9, separador)));
        }
    }
    curva.Filhos.push_back(std::move(parametros));

    NoParametro val = no("selecao" + ks, "Validade", -20);
    // An empty validity shows the single kTodasMedicoes line.
    const auto linhas = validade.empty() ? std::vector<std::string>{kTodasMedicoes} : validade;
    for (size_t i = 0; i < linhas.size(); ++i)
        val.Filhos.push_back(no("parmExpK", linhas[i], -21 - static_cast<int>(i)));
    curva.Filhos.push_back(std::move(val));

    NoParametro faixa = no("limite" + ks, "Amplitude das medições", -20);
    // The range lines take the type after the last validity line: with 3 validity lines those are
    // -21 to -23 and the range lines -24.
    const int tipoFaixa = -21 - static_cast<int>(validade.size());
    faixa.Filhos.push_back(no("parmExpK", "cota min " + Fixo(t.CotaMin, 2, separador), tipoFaixa));
    faixa.Filhos.push_back(no("parmExpK", "cota máx " + Fixo(t.CotaMax, 2, separador), tipoFaixa));
    faixa.Filhos.push_back(no("parmExpK", "vazão min " + Fixo(t.VazaoMin, 2, separador), tipoFaixa));
    faixa.Filhos.push_back(no("parmExpK", "vazão máx " + Fixo(t.VazaoMax, 2, separador), tipoFaixa));
    curva.Filhos.push_back(std::move(faixa));

    // A first pair of stage 0 and discharge 0 counts as having no mandatory points, and the group
    // is left out.
    if (!obrigatorios.empty() && !(obrigatorios[0].Cota == 0 && obrigatorios[0].Vazao == 0)) {
        NoParametro obr = no("ponto_obr" + ks, "Pontos obrigatórios", -90);
        int linha = 1;
        for (const auto& p : obrigatorios) {
            // The stage uses the shortest exact text and the discharge two decimals, each with the
            // caller's separator.
            std::string c = shortest(p.Cota);
            if (separador != '.') std::replace(c.begin(), c.end(), '.', separador);
            obr.Filhos.push_back(no("ponto_obr" + std::to_string(linha++),
                                    "cota " + c + ", " + "vazão " + Fixo(p.Vazao, 2, separador) +
                                        ", " + "peso " + std::to_string(p.Peso),
                                    81));
        }
        curva.Filhos.push_back(std::move(obr));
    }
    if (!avisos.empty()) {
        NoParametro av = no("avisos" + ks, "Avisos", -95);
        for (const auto& a : avisos) av.Filhos.push_back(no("avisos" + ks, a.Texto, 95, a.Codigo));
        curva.Filhos.push_back(std::move(av));
    }
    return curva;
}

// Label and value pairs; any value that could not be computed shows as kIndefinido.
std::vector<std::pair<std::string, std::string>> LinhasDiagnostico(const fitting::DiagnosticoTrecho& d,
                                                                   char separador) {
    std::vector<std::pair<std::string, std::string>> v;
    auto val = [&](const std::optional<double>& x, int dec, const char* sufixo = "") {
        return x ? Fixo(*x, dec, separador) + sufixo : std::string(fitting::kIndefinido);
    };
    v.push_back({"Pontos no ajuste", std::to_string(d.N)});
    // The h0 interval and the sign and run tests only exist for power-law segments.
    if (d.Algoritmo == fitting::AlgPotencial) {
        v.push_back({"Desvio-padrão de ln Q", val(d.SigmaLnQ, 4)});
        v.push_back({"h0 ótimo (m)", val(d.H0Otimo, 4)});
        std::string iv = fitting::kIndefinido;
        // A missing bound of the h0 interval is written as "aberto".
        if (d.IntervaloH0Definido)
            iv = (d.H0Inferior ? Fixo(*d.H0Inferior, 3, separador) : std::string("aberto")) + " a " +
                 (d.H0Superior ? Fixo(*d.H0Superior, 3, separador) : std::string("aberto"));
        v.push_back({"Intervalo de 95% de h0 (m)", iv});
        std::string sinais = "+";
        sinais += std::to_string(d.Sinais.Positivos);
        sinais += " / -";
        sinais += std::to_string(d.Sinais.Negativos);
        sinais += ", p = ";
        sinais += Fixo(d.Sinais.P, 4, separador);
        v.push_back({"Teste dos sinais", sinais});
        v.push_back({"Teste das sequências", std::to_string(d.Sequencias.Sequencias) + " sequências, z = " +
                                                 val(d.Sequencias.Z, 3) + ", p = " + val(d.Sequencias.P, 4)});
    }
    v.push_back({"Desvio médio", val(d.DesvioMedio, 2, "%")});
    v.push_back({"Mediana do desvio absoluto", val(d.DesvioAbsMediano, 2, "%")});
    auto pct = [&](const std::optional<double>& x) {
        // Stored as fractions and written as percentages: 0.853 gives "85,3%" with ',' as
        // separator.
        return x ? Fixo(*x * 100, 1, separador) + "%" : std::string(fitting::kIndefinido);
    };
    v.push_back({"Medições dentro de ±5%", pct(d.Dentro5)});
    v.push_back({"Medições dentro de ±10%", pct(d.Dentro10)});
    for (const auto& a : d.Avisos) v.push_back({"Aviso", a.Texto});
    return v;
}

} // namespace tarvo::curves
