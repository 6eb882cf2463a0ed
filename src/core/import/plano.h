#pragma once
// The plan of a measurement import: which of the rows read are written, under
// which number, and which are left out, with the report the user sees before
// anything is written. Every measurement import (.cop, .rsm, Hidro groups,
// Hidro batch, HidroWeb) builds its plan here, so they all treat repeated
// gaugings, repeated numbers and incomplete rows the same way.
//
// The rules, applied in the order of the rows:
//  - a row without stage or without discharge is skipped;
//  - a row with the same date, stage and discharge as an earlier row that is
//    written is skipped as a repetition of it;
//  - every other row is written. It keeps its number unless an earlier
//    written row already has it, it has none, or the number belongs to a
//    measurement the import does not replace; those rows get the next free
//    numbers above the highest number in use (of the rows that keep theirs
//    and of the measurements outside the import), in the order of the rows.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"

namespace tarvo {
class JsonWriter;
}

namespace tarvo::import {

// One row as read from the source.
struct LinhaPlano {
    std::string onde;              // where it was read: "linha 7", "registro 811"
    std::optional<double> numero;  // measurement number
    std::optional<Date> data;
    std::optional<double> cota;    // stage, cm
    std::optional<double> vazao;   // discharge, m3/s
    std::optional<double> area;    // wetted area, m2
    std::optional<double> velocidade; // mean velocity, m/s
};

struct OpcoesPlano {
    // Numbers of the station's measurements the import keeps (does not
    // replace); a row with one of them is renumbered.
    std::vector<double> numerosFora;
    // Highest number in use outside the import, when only that is known
    // (the highest of numerosFora counts as well).
    double maiorNumeroFora = 0;
    // A repetition must also have the same wetted area and mean velocity:
    // for sources that list distinct gaugings made the same day at the same
    // stage and discharge (HidroWeb summaries), only true copies are skipped.
    bool repeticaoComAreaEVelocidade = false;
};

enum class MotivoPulo {
    SemCota,          // no stage
    SemVazao,         // no discharge
    SemCotaNemVazao,  // neither
    Repetida          // same date, stage and discharge as an earlier row
};

enum class MotivoRenumeracao {
    NumeroRepetido,   // an earlier row of the import has the number
    SemNumero,        // the row has no number
    NumeroMantido     // a measurement the import keeps has the number
};

// A row that is written, with its final number.
struct LinhaGravar {
    size_t indice = 0;  // position in the rows given
    LinhaPlano linha;   // as given, numero replaced by the final number
    double numero = 0;
};

struct LinhaPulada {
    size_t indice = 0;
    LinhaPlano linha;
    MotivoPulo motivo = MotivoPulo::SemCota;
    std::optional<size_t> repete;  // Repetida: position of the row it repeats
    std::string ondeRepete;        // and where that row was read
    std::string motivoTexto;       // Portuguese, for the report
};

struct LinhaRenumerada {
    size_t indice = 0;
    LinhaPlano linha;              // numero is the old number (or nothing)
    double novo = 0;
    MotivoRenumeracao motivo = MotivoRenumeracao::NumeroRepetido;
    std::string motivoTexto;
};

struct PlanoImportacao {
    std::vector<LinhaGravar> gravar;          // in the order of the rows given
    std::vector<LinhaPulada> pulados;         // in the order of the rows given
    std::vector<LinhaRenumerada> renumerados; // in the order of the rows given
    size_t lidas = 0;                         // rows given

    // Something was skipped or renumbered: the user must see it.
    bool temRelatorio() const { return !pulados.empty() || !renumerados.empty(); }
    // The report: a summary line, then one line per skipped row and one per
    // renumbered row.
    std::vector<std::string> relatorio() const;
    // The same lines joined by line breaks.
    std::string textoRelatorio() const;
};

PlanoImportacao montaPlano(const std::vector<LinhaPlano>& linhas, const OpcoesPlano& opcoes = {});

// Texts of the report (also the cells of the windows' table).
std::string textoNumero(const std::optional<double>& n);  // "25", "" when absent
std::string textoData(const std::optional<Date>& d);      // "06/07/2001", ""
std::string textoValor(const std::optional<double>& v);   // shortest form, ""

// Writes "skipped" and "renumbered" as two keys of the JSON object being
// written:
//   "skipped":    [{"where", "number", "date", "stage_cm", "q", "reason"}]
//   "renumbered": [{"where", "old", "new", "date", "stage_cm", "q", "reason"}]
// Dates are ISO ("2001-07-06"); an absent value is null.
void escrevePlanoJson(JsonWriter& w, const PlanoImportacao& p);

} // namespace tarvo::import
