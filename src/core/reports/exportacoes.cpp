/*
 * Gathers from the database and from the fitting results what the spreadsheet exports write: a
 * station's measurements, a summary of each segment with its computed discharges and diagnosis,
 * and extrapolation tables copied into fixed arrays.
 */
#include "reports/exportacoes.h"

#include <algorithm>
#include <set>

namespace tarvo::reports {

void exportarMedicoesEstacao(db::TDM& dm, int64_t idEstacao, const std::filesystem::path& arquivo) {
    exportarMedicoes(arquivo, dm.qu_medida1(idEstacao));
}

TrechoPlanilha trechoPlanilha(const fitting::TTrecho& t, bool temSecao) {
    TrechoPlanilha p;
    p.Algoritmo = t.Algoritmo;
    // A polynomial whose fit failed keeps its degree of -1 and lists no coefficient.
    p.Grau = t.Grau;
    // Grau −1 gives 0 coefficients and Grau 3 gives 4; never more than kNumCoeficientes.
    const int n = std::clamp(t.Grau + 1, 0, fitting::kNumCoeficientes);
    p.ParmPoli.assign(t.ParmPoli.begin(), t.ParmPoli.begin() + n);
    p.H0 = t.H0;
    p.A = t.A;
    p.N = t.N;
    p.R = t.R;
    p.CotaMin = t.CotaMin;
    p.CotaMax = t.CotaMax;
    p.VazaoMin = t.VazaoMin;
    p.VazaoMax = t.VazaoMax;
    for (const db::Medida& m : t.Pontos)
        p.Medidas.push_back({m.Cota, m.Vazao, fitting::VazaoCalculadaOpcional(t, m.Cota)});
    p.Diagnostico = fitting::DiagnosticarTrecho(t, temSecao);
    return p;
}

DadosPlanilhaEstacao dadosPlanilhaEstacao(db::TDM& dm, int64_t idEstacao,
                                          const std::vector<db::Medida>& medidasAnalise,
                                          const std::vector<fitting::TTrecho>& trechos) {
    DadosPlanilhaEstacao d;
    d.Estacao = dm.quDadosEstacaoAtual(idEstacao);
    d.Medidas = medidasAnalise;
    std::set<double> presentes;
    for (const db::Medida& m : medidasAnalise) presentes.insert(m.Numero);
    // Mandatory measurements left out of the analysis are added, matched by Numero.
    for (const db::Medida& m : dm.qu_medida1(idEstacao))
        if (m.Ponto_obrigatorio != 0 && !presentes.count(m.Numero)) d.Medidas.push_back(m);
    // stable_sort keeps entries with equal numbers in their prior order: the analysed ones before
    // those added.
    std::stable_sort(d.Medidas.begin(), d.Medidas.end(),
                     [](const db::Medida& a, const db::Medida& b) { return a.Numero < b.Numero; });
    // The diagnosis of every segment is told whether the station has any cross-section points.
    const bool temSecao = !dm.qu_ponto1(idEstacao).empty();
    for (const fitting::TTrecho& t : trechos) d.Trechos.push_back(trechoPlanilha(t, temSecao));
    return d;
}

ExtrapolacaoPlanilha extrapolacaoPlanilha(int64_t codigoEstacao, const fitting::tExtrapolacao& e) {
    ExtrapolacaoPlanilha p;
    p.Codigo = codigoEstacao;
    p.Metodo = e.Metodo;
    p.KManning = e.KManning;
    // Stops at the smaller of the two point counts, so neither array is passed.
    for (int i = 0; i < kPontosPlanilhaExtrapolacao && i < fitting::kPontosExtrapolacao; ++i) {
        p.Cota[i] = e.PontosExtrapolados[i].Cota;
        p.Vazao[i] = e.PontosExtrapolados[i].Vazao;
        p.AreaMolhada[i] = e.AreaMolhada[i];
        p.FatorConducao[i] = e.FatorConducao[i];
    }
    return p;
}

} // namespace tarvo::reports
