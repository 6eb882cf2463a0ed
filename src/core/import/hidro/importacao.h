#pragma once
// Copies from a Hidro database into the local one: the measurements of one
// group of a station, one surveyed profile of a station, the river table.
//
// Each copy runs in one transaction: the station (and its river) created for
// it, the deletion of the station's old rows and the insertion of the new
// ones are committed together, so a duplicate measurement number or any
// other failure leaves the local database exactly as it was.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/datamodule.h"
#include "import/plano.h"
#include "import/hidro/hidrodb.h"
#include "import/hidro/navegador.h"

namespace tarvo::import::hidro {

// ------------------------------------------------------------------ messages
inline constexpr const char* kMsgSelecioneGrupo = "Deve-se selecionar um grupo de medidas para importar";
inline constexpr const char* kCaptionSelecioneGrupo = "Erro";
inline constexpr const char* kMsgSemRegistros = "Sem registros para a estação";
inline constexpr const char* kMsgTotalEstacao = "Total de registros para a estação ";
inline constexpr const char* kMsgSemPerfis =
    "Não há perfis de seção para uma das estações selecionadas!";
inline constexpr const char* kMsgSemPontos = "Nao ha pontos para importar para este perfil";
inline constexpr const char* kMsgTotalSecao = "Total de registros para a secao ";
inline constexpr const char* kMsgDadosAtualizados = "Dados atualizados!";
inline constexpr const char* kCaptionConfirmacao = "Confirmação";
// Name of a river created for a station whose river code Hidro does not know.
inline constexpr const char* kSemRioDefinido = "sem rio definido";

// How the window shows the final message.
enum class Caixa {
    Informacao,   // plain message box
    Confirmacao   // question icon, one OK button
};

struct HidroHooks {
    // After each row copied: its position times 100 divided by the number of
    // rows, cut to an integer.
    std::function<void(int percent)> progress;
    // Creates the local station of a Hidro station the local database lacks
    // and returns its IdEstacao, or nothing when the user gives up (the copy
    // then ends without a change and with `cancelado` set). Runs inside the
    // copy's transaction, so a failure later removes the station again.
    // Without it the station is created as it is in Hidro, with its river.
    std::function<std::optional<int64_t>(const EstacaoHidro&)> novaEstacao;
    // Shown the plan of a measurement copy (import/plano.h) before anything
    // is written or any station created; false cancels the copy (nothing
    // changed, `cancelado` set). Called with every plan, also one with
    // nothing to report; without it the copy goes on.
    std::function<bool(const PlanoImportacao&)> confirmaPlano;
};

struct ResultadoHidro {
    int64_t codigo = 0;         // station code
    std::string nomeEstacao;    // Hidro name of the station
    int64_t idEstacao = 0;      // local IdEstacao
    bool estacaoCriada = false;
    bool rioCriado = false;
    bool semRegistros = false;  // nothing to copy: the station's rows are untouched
    bool cancelado = false;     // novaEstacao or confirmaPlano gave up: nothing changed
    long inseridos = 0;
    std::string mensagem;       // what the user is shown at the end
    std::string caption;
    Caixa caixa = Caixa::Informacao;
    PlanoImportacao plano;      // measurement copies: what was (or would be) written
};

// Replaces every Medida row of the station (mandatory-point copies included)
// with the measurements of one group, as the import plan has them: rows
// without stage or discharge and repetitions of a gauging skipped, repeated
// or missing numbers renumbered. The station, and its river, are created
// when the local database lacks them, even when the group is empty.
// Throws tarvo::Error with nothing changed.
ResultadoHidro importaMedicoes(db::TDM& dm, ArquivoHidro& h, int64_t codigo, Situacao s,
                               Consistencia c, const HidroHooks& hooks = {});

// The copy itself, for any list of measurements (the batch import of the
// other build selects them with queries of its own). `grupo` names the rows
// in messages ("grupo Novo Bruto").
ResultadoHidro importaListaMedicoes(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                    const std::vector<MedicaoHidro>& linhas,
                                    const std::string& grupo, const HidroHooks& hooks = {});

// Replaces every Ponto row of the station with the given verticals (Perfil =
// their RegistroID); no verticals leave the points as they were.
ResultadoHidro importaListaVerticais(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                     const std::vector<VerticalHidro>& verticais,
                                     const HidroHooks& hooks = {});

// Replaces every Ponto row of the station with the verticals of a profile of
// ado_perfisHidro: those of every profile of the station sharing its survey
// number, or, for a profile without survey number, its own. A profile without
// verticals leaves the station's points as they were.
ResultadoHidro importaPerfil(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                             const PerfilHidro& perfil, const HidroHooks& hooks = {});

// The same for the first listed profile of the station with a survey number.
// Throws tarvo::Error listing the survey numbers of the station when none has
// that number (a station without profiles gets kMsgSemPerfis as its result).
ResultadoHidro importaLevantamento(db::TDM& dm, ArquivoHidro& h, int64_t codigo,
                                   double numLevantamento, const HidroHooks& hooks = {});

struct ResultadoRios {
    long atualizados = 0;  // local rivers renamed (or left with the same name)
    long criados = 0;
    long ignorados = 0;    // Hidro rows without a code
    std::string mensagem = kMsgDadosAtualizados;
    std::string caption;
};

// Gives every Hidro river (in stored order) a local row with IdRio = Codigo
// and Nome = Nome cut to 30 characters; local rivers absent from Hidro stay.
ResultadoRios ImportaDadosRio(db::TDM& dm, ArquivoHidro& h);
// Opens the file first (see ArquivoHidro::abrir).
ResultadoRios ImportaDadosRio(db::TDM& dm, const std::string& arquivo);

} // namespace tarvo::import::hidro
