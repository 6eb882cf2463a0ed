#pragma once
// The station analysis: the measurements of one station, the curve segments
// fitted to them so far, the extrapolations made from those segments and the
// deviation text of every measurement. The command line and the analysis
// windows drive it through the same routines; it draws nothing and shows no
// message box: warnings go to the `Avisar` callback, refusals are tarvo::Error.
//
// Segments and extrapolation slots are numbered from 1 in the routines below;
// `Trechos[k-1]` is segment k and `Extrapolacoes[q-1]` extrapolation q.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/datamodule.h"
#include "fitting/ajuste.h"
#include "fitting/criterios.h"
#include "fitting/diagnostico.h"
#include "fitting/extrapolacao.h"
#include "fitting/trecho.h"

namespace tarvo::fitting {

// Text of deviation lists and of the measurements without deviation.
inline constexpr const char* kSemDesvio = "---";
// Text of a deviation that does not exist (a measured discharge of 0, or a
// polynomial without curve).
inline constexpr const char* kDesvioIndefinido = kIndefinido;  // the same word as the diagnostics

// One point of a drawn curve.
struct PontoCurva {
    double Vazao = 0;
    double Cota = 0;
};

// One row of the deviation list of a measurement.
struct LinhaDesvio {
    int Trecho = 0;        // segment number
    double Vazao = 0;      // measured
    double Calculada = 0;  // from the segment's curve
    double Desvio = 0;     // per cent, (Calculada − Vazao)/Vazao·100; NaN when undefined
    std::string Texto;     // "-5.00%", or "indefinido"
    // The warnings of the segment's fit ("Atenção: …" lines, TextosAvisos),
    // shown with its deviation; empty when there are none.
    std::vector<std::string> Avisos;
};

// A bound of a new segment as the criteria dialog collects it: the condition
// fragment (criterios.h) and its description for the station summary.
struct LimiteTrecho {
    std::string Condicao;
    std::string Descricao;
};

// Everything a fitting run needs to add one segment.
struct PedidoTrecho {
    std::vector<LimiteTrecho> Limites;            // in the dialog's order
    std::vector<PontoObrigatorio> PontosObrigatorios;
    uint32_t Cor = 0;
    int Algoritmo = AlgPotencial;                 // 1 power law, 2 polynomial
    int Parm = 0;                                 // initial h0 (cm) or degree
    int Espessura = 2;
    bool RefinarH0 = false;                       // power law: refine h0 between centimetres
};

// Outcome of a fitting run.
struct ResultadoAjuste {
    bool Adicionado = false;  // false: the new segment had fewer than 2 points and was dropped
    int Trecho = 0;           // its number when added
    std::vector<std::string> Validade;  // descriptions of its bounds (station summary)
    // Warnings about the new segment's fit (never blocking; see diagnostico.h).
    std::vector<AvisoAjuste> Avisos;
};

class Analise {
public:
    explicit Analise(db::TDM& dm);

    // Warnings the user is shown without stopping anything (message, caption).
    std::function<void(const std::string&, const std::string&)> Avisar;

    // ---- lifecycle
    // Starts (or restarts) the analysis of a station: removes the station's
    // mandatory-point rows (and those of the station analysed before), reloads its measurements and cross-section, and
    // empties the segments, the extrapolations and the deviation texts.
    void IniciarAnalise(int64_t idEstacao);
    // Ends the analysis: drops the segments, the exclusion criteria and the
    // station's mandatory-point rows.
    void EncerrarAnalise();
    // Removes a station's mandatory-point rows. When it has none nothing is
    // written, so an analysis that only reads takes no write lock.
    static void RemoverObrigatorios(db::TDM& dm, int64_t estacao);

    db::TDM& dm() { return dm_; }
    int64_t IdEstacao() const { return idEstacao_; }
    const db::Estacao& EstacaoAtual() const { return estacao_; }

    // The station's measurement list (qu_medida1), ordered by number, less the
    // excluded measurements once the exclusion has been applied to it.
    std::vector<db::Medida> Medidas;
    // The station's cross-section points (qu_ponto1).
    std::vector<db::Ponto> PontosSecao;

    // ---- the curve set
    std::vector<TTrecho> Trechos;
    std::vector<tExtrapolacao> Extrapolacoes;
    // Deviation text of each measurement of `Medidas`, by position.
    std::vector<std::string> DesviosTexto;

    int NumTrechos() const { return static_cast<int>(Trechos.size()); }
    int NumExtrapolacoes() const { return static_cast<int>(Extrapolacoes.size()); }
    TTrecho& Trecho(int k);              // 1-based; raises an Error when out of range
    const TTrecho& Trecho(int k) const;

    bool AjusteFeito = false;
    bool ExtrapolacaoFeita = false;
    double CotaMaxAjuste = -10000, CotaMinAjuste = 10000;
    double CotaMaxEstacao = -10000, CotaMinEstacao = 10000;
    double VazaoMaxEstacao = -10000, VazaoMinEstacao = 10000;
    bool RefazerConsulta = true;
    // Last number given to a mandatory-point row.
    long long ProximoNumeroObrigatorio = 9999;

    // ---- exclusion criteria (kept across restarts and stations; emptied at
    // the end of the analysis)
    std::vector<CriterioExclusao> CriteriosExclusao;
    // SQL lines of the current criteria.
    LinhasSql FormatQuery() const;
    // Applies the criteria to the measurement list and the station extremes
    // (the list keeps them until the next restart with RefazerConsulta).
    void AplicarExclusao();
    bool ListaComExclusao() const { return listaComExclusao_; }
    // Extremes of the station's measurements that pass the criteria.
    void CalcularExtremosEstacao();

    // ---- segments
    // Appends segment NumTrechos()+1 bounded by an SQL condition, loads its
    // extremes and reads its rows. Returns its number. Warns "Há trecho
    // indefinido!" when it selects no row.
    int CriarTrechoPorCriterios(const std::vector<std::string>& criterios, uint32_t cor,
                                int algoritmo, int grau, int64_t estacao, int espessura);
    // Segments bounded by a stage interval or a period (dd/mm/yyyy).
    int CriarTrechoPorCotas(uint32_t cor, double lim1, double lim2);
    int CriarTrechoPorPeriodo(const std::string& dat1, const std::string& dat2, uint32_t cor);
    // Extremes of segment k over its bounds, CotaInic and MinSecY.
    void CarregarLimites(TTrecho& t);
    // Fits segment k by its algorithm.
    void AjustarTrecho(int k);
    // Releases the rows of segment k and resets its extremes.
    void LiberarTrecho(int k);

    // The fitting run: writes the mandatory-point rows of the new segment,
    // builds its condition, constructs and fits it, refreshes the deviation
    // texts of its points and updates the fitted stage range. A segment with
    // fewer than 2 points is dropped alone with its mandatory-point rows. On
    // any error the curve set and the table are left as they were and the
    // error is raised again.
    ResultadoAjuste AdicionarTrecho(const PedidoTrecho& pedido);

    // Mandatory-point rows of segment k: `Peso` identical rows each. Their
    // numbers never collide with the station's measurements.
    void InserirPontosObrigatorios(int k, const std::vector<PontoObrigatorio>& pontos);
    // Removes the mandatory-point rows of segment k only.
    void RemoverPontosObrigatorios(int k);

    // ---- deviations and curves
    // Deviation of a measured discharge against segment k at stage h (cm).
    // Raises an Error when the discharge is 0 or the stage lies outside the
    // segment's curve.
    double Desvio(int k, double cota, double vazao) const;
    // Text of a deviation: two decimals and "%", at most 10 characters.
    static std::string TextoDesvio(double desvio);
    // Refreshes the deviation texts of segment k's points that are in the
    // measurement list (the refresh of the segment's point plot). A point
    // whose deviation does not exist (discharge 0, polynomial without curve)
    // reads "indefinido".
    void TracarPontosTrecho(int k);
    // The 102 points of segment k's curve, from CotaMin to 1 % of the range
    // above CotaMax; empty when the segment has fewer than 2 points or is a
    // polynomial without curve (degree −1, stored after a failed fit).
    std::vector<PontoCurva> PontosCurva(int k) const;
    // Deviation list of the measurement at position `pos` of `Medidas`: one
    // row per segment whose condition holds it. Polynomial rows also refresh
    // its deviation text.
    std::vector<LinhaDesvio> AtualizaDesvios(size_t pos);

    // The diagnostics of segment k (diagnostico.h), computed now.
    DiagnosticoTrecho Diagnostico(int k) const;
    // The warnings of segment k alone.
    std::vector<AvisoAjuste> Avisos(int k) const;
    bool TemSecao() const { return temSecao(); }

    // ---- manual fitting
    // Refits every power-law segment with its H0 held fixed. All or nothing.
    void CalcularAjusteFixo();

    // ---- extrapolations
    // Appends an extrapolation record made from this analysis. Returns its number.
    int AcrescentarExtrapolacao(tExtrapolacao q);

    // ---- undo
    // What DesfazerUltimo took back: a segment or an extrapolation, by number.
    struct Desfeito {
        bool Extrapolacao = false;
        int Numero = 0;
    };
    // Removes whichever segment or extrapolation was added last (with the
    // segment's mandatory-point rows), and refreshes the deviation texts and
    // the fitted stage range from the segments that remain. Nothing when the
    // analysis has neither.
    std::optional<Desfeito> DesfazerUltimo();

    // ---- unsaved work
    // Every change of the curve set (a segment or an extrapolation added or
    // taken back, parameters refitted or typed) raises the revision; saving to
    // or loading from a curve file marks the current revision as saved.
    uint64_t Revisao() const { return revisao_; }
    void RegistrarAlteracao() { ++revisao_; }
    void MarcarComoSalva() { revisaoSalva_ = revisao_; }
    // True when segments or extrapolations exist that were changed after the
    // last save (or never saved): discarding them loses work.
    bool TemAlteracoesNaoSalvas() const {
        return revisao_ != revisaoSalva_ && (!Trechos.empty() || !Extrapolacoes.empty());
    }

private:
    void carregarMedidas();
    void removerObrigatorios(int64_t estacao);
    std::vector<db::Medida> lerMedidas(const std::string& sql, const LinhasSql* exclusao);
    void avisar(const std::string& m, const std::string& c) const;
    bool temSecao() const { return !PontosSecao.empty(); }
    int construir(TTrecho t, const std::string& condicaoSql);

    db::TDM& dm_;
    int64_t idEstacao_ = 0;
    db::Estacao estacao_;
    uint64_t revisao_ = 0, revisaoSalva_ = 0;
    bool listaComExclusao_ = false;
};

} // namespace tarvo::fitting
