#pragma once
// The data charts of a station, without a screen: three scatter charts of the
// stage against discharge, wetted area and mean velocity of every measurement,
// on which the user paints groups of measurements in colours, either walking
// through the measurements or by a criterion (dates, stages, discharges or
// measurement numbers). Each painted group becomes a legend entry; the groups
// can then be handed on to fit one curve segment each.
//
// DadosGraficos holds the measurement list the charts show, the current
// measurement, the current colour, the table of walked selections and the
// legend, and draws into three ChartModel objects that the window owns.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "db/records.h"
#include "fitting/analise.h"
#include "views/chartmodel.h"

namespace tarvo::views {

// Horizontal quantity of each data chart (the vertical one is the stage), in
// the order the charts are stacked.
enum class Grandeza { Vazao = 0, Area = 1, Velocidade = 2 };
constexpr int NumGraficosDados = 3;

// The three charts, in the order discharge, area, velocity. A null entry is
// skipped (tests may draw on one chart only).
using GraficosDados = std::array<ChartModel*, NumGraficosDados>;

// A measurement's value on a chart's horizontal axis; nothing when the
// measurement has no area or no velocity (it is then left off that chart,
// instead of being drawn at zero).
std::optional<double> valorX(const db::Medida& m, Grandeza g);

// Lowest and highest value of one quantity.
struct Extremo {
    double min = 0, max = 0;
};
// Extremes of the stage and of the three horizontal quantities over a list;
// a quantity no measurement has stays empty.
struct ExtremosDados {
    std::optional<Extremo> cota;
    std::array<std::optional<Extremo>, NumGraficosDados> x;
};
ExtremosDados extremosDados(const std::vector<db::Medida>& medidas);

// Axis range of a data chart: from min − span/20 to max + span/20. A span of
// zero (one measurement, or all alike) gets 5 % of the value on each side, or
// one unit around zero, so that the points are not drawn on the frame.
std::array<double, 2> faixaDados(double minimo, double maximo);
// The same range for a logarithmic axis: the margin is a ratio, a twentieth
// of the decades spanned on each side (at least 5 %), so the lower end stays
// above zero and every point shows. Extremes not above zero fall back to
// faixaDados.
std::array<double, 2> faixaDadosLog(double minimo, double maximo);

// ---------------------------------------------------------------- groups

// Kind of a painted group: its legend entry starts with this word padded to
// ten characters ("Medição   ", "Cota      ", "Vazão     ", "Data      ").
enum class TipoGrupo { Medicao, Cota, Vazao, Data };
std::string textoTipo(TipoGrupo t);     // the padded word
std::string nomeTipo(TipoGrupo t);      // the word alone: "Medição", "Cota", ...
// The kind whose word starts `texto` (blanks around it ignored).
std::optional<TipoGrupo> tipoDeTexto(const std::string& texto);

// One legend entry: a group of measurements in a colour. The bounds are
// texts as shown, with a point as decimal separator: numbers of measurements
// in their shortest form, stages and discharges with 2 decimals, dates as
// dd/mm/yyyy.
struct GrupoPontos {
    TipoGrupo Tipo = TipoGrupo::Medicao;
    std::string De;
    std::string Ate;
    views::Cor Cor = cores::Preto;

    // kind + first value + " a " + last value + two blanks; `separador`
    // replaces the decimal point in stage and discharge bounds.
    std::string caption(char separador = '.') const;
    bool operator==(const GrupoPontos&) const = default;
};

// A row of the (hidden) table of walked selections: "Medição", first and
// last measurement number, and the legend entry it keeps up to date.
struct LinhaSelecao {
    double De = 0;
    double Ate = 0;
    std::size_t Grupo = 0; // index into DadosGraficos::grupos()
};

// ---------------------------------------------------------------- criterion

// A criterion of "Colorir pontos": a range of dates, stages, discharges or
// measurement numbers, both ends included.
struct CriterioCor {
    TipoGrupo Tipo = TipoGrupo::Data;
    Date Data1, Data2;       // for TipoGrupo::Data
    double V1 = 0, V2 = 0;   // for the other kinds
};
// True when the measurement falls in the range (a measurement without a date
// never falls in a period).
bool atendeCriterio(const db::Medida& m, const CriterioCor& c);
// The legend entry of a criterion in a colour.
GrupoPontos grupoDoCriterio(const CriterioCor& c, Cor cor);

// ---------------------------------------------------------------- the charts' state

class DadosGraficos {
public:
    static constexpr Cor CorInicial = cores::Azul;
    static constexpr Cor CorCirculo = cores::Vermelho;

    // Takes the measurement list to show (mandatory-point rows are left out)
    // and empties the current state; nothing is drawn yet.
    void carregar(std::vector<db::Medida> medidas);
    const std::vector<db::Medida>& medidas() const { return medidas_; }
    bool vazia() const { return medidas_.empty(); }

    // Redraws from scratch: the ranges of the charts from the list's extremes,
    // every measurement as a thin cross (the first blue, the others black),
    // the current colour back to blue, the first measurement current, one
    // walked selection holding it and its legend entry, and the red circle on
    // it. With an empty list the charts are cleared and nothing else happens.
    void redesenhar(const GraficosDados& g);

    // ---- current measurement
    std::optional<std::size_t> posicao() const { return pos_; }
    const db::Medida* atual() const;
    bool podeAvancar() const { return pos_ && *pos_ + 1 < medidas_.size(); }
    bool podeVoltar() const { return pos_ && *pos_ > 0; }
    // Walking: moves to the next (previous) measurement, paints it in the
    // current colour with the red circle on it, and widens the last walked
    // selection when the number goes past its end (start). False, and nothing
    // done, at the end (start) of the list.
    bool avancar(const GraficosDados& g);
    bool voltar(const GraficosDados& g);

    // ---- groups
    Cor corAtual() const { return cor_; }
    // A new walked group in `cor`, starting at the current measurement.
    void novoGrupo(Cor cor, const GraficosDados& g);
    // Paints every measurement that meets the criterion in `cor` on the three
    // charts and adds the group to the legend. Returns how many were painted
    // (0: nothing painted, no legend entry). The current colour, the walked
    // selections and the current measurement do not change.
    std::size_t colorir(const CriterioCor& c, Cor cor, const GraficosDados& g);

    // Every legend entry, in order (the "&Legenda" menu).
    const std::vector<GrupoPontos>& grupos() const { return grupos_; }
    // The entries shown in the legend list: an entry equal (caption and
    // colour) to the list's last one is not shown twice; that line then
    // stands for both, and follows the later one when walking widens it.
    const std::vector<GrupoPontos>& lista() const { return lista_; }
    // The table of walked selections.
    const std::vector<LinhaSelecao>& selecoes() const { return selecoes_; }

    // ---- clicking a chart
    // The measurement whose horizontal value (of that chart's quantity) and
    // stage, written with 2 decimals, equal those of `item`: the first in list
    // order. Nothing when none matches.
    std::optional<std::size_t> medidaDoItem(Grandeza q, const ChartItem& item) const;
    // Makes the measurement at `pos` current and marks it on that chart only
    // with a bold cross in the current colour, in place of the red circle.
    void selecionar(std::size_t pos, Grandeza q, ChartModel& grafico);

private:
    void marcar(const db::Medida& m, Cor cor, int tipo, const GraficosDados& g);
    void circulo(const db::Medida& m, const GraficosDados& g);
    void adicionarGrupo(const GrupoPontos& grupo);
    void atualizarGrupo(std::size_t grupo, double de, double ate);

    std::vector<db::Medida> medidas_;
    std::optional<std::size_t> pos_;
    Cor cor_ = CorInicial;
    std::vector<GrupoPontos> grupos_;
    std::vector<GrupoPontos> lista_;
    std::vector<std::size_t> linhaDoGrupo_; // per group: the list line showing it
    std::vector<LinhaSelecao> selecoes_;
};

// ---------------------------------------------------------------- fitting the groups

// The selection condition of a group over table medida, one SQL line:
// "(numero >= 1 and numero <= 3)", "(cota >= 150.00 and cota <= 250.00)",
// "(vazao >= 0.50 and vazao <= 12.00)", and for a period the month-first date
// literals of stored conditions: "(data >= '03/05/1990' and data <= '11/20/1995')".
// Raises an Error when a bound is not a number (a date) of its kind.
std::string condicaoGrupo(const GrupoPontos& g);

// The description of a group for the station summary's validity lines:
// "Medição 1 a 6", "Cota 150,00 a 250,00" (with `separador`), ...
std::string descricaoGrupo(const GrupoPontos& g, char separador = '.');

// Fits one curve segment to a group, after those already in the analysis:
// the group's condition (measurements only: mandatory-point copies of other
// segments are left out), its colour, line width 2, the power law from an
// initial h0 in centimetres (algoritmo 1) or a polynomial of degree `parm`
// (algoritmo 2). A segment holding more than one measurement widens the
// analysis' fitted stage range. A segment whose fit fails is taken out of
// the curve set again and the error raised. Returns the segment's number.
int ajustarGrupo(fitting::Analise& a, const GrupoPontos& g, int algoritmo, int parm);

// True when two measurement lists show the same measurements with the same
// values (the charts redraw themselves when the analysed list changed).
bool mesmasMedidas(const std::vector<db::Medida>& a, const std::vector<db::Medida>& b);

} // namespace tarvo::views
