#pragma once
// The three file imports of measurement summaries and cross-sections (.cop,
// .sec, .rsm). Each replaces what a station holds with what the file holds:
// the file is read and checked whole first, and the deletion of the station's
// old rows and the insertion of the new ones run in one transaction, so a
// faulty file leaves the station exactly as it was.
//
// The windows and the command line call these same routines; the texts of the
// menu commands, open dialogs, progress window and final message are here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "db/datamodule.h"
#include "import/plano.h"

namespace tarvo::import {

// ------------------------------------------------------------------ texts
inline constexpr const char* kTextoProgresso = "Aguarde . . . importando dados";
inline constexpr const char* kTotalInseridos = "Total de registros inseridos: ";
inline constexpr const char* kDescricaoNovaEstacao = "Estação código ";
inline constexpr const char* kCaptionNovaEstacao = "Inserir nova estação";
inline constexpr const char* kCaptionNovaEstacaoRSM = "Inserir resumo de medições";
// Ends the message of every refused import.
inline constexpr const char* kNadaAlterado = "\nA importação foi interrompida; nenhum dado foi alterado.";

enum class Formato { COP, SEC, RSM };

// What the menu command of an import shows around it.
struct ComandoImportacao {
    Formato formato;
    const char* handler;         // menu handler of the main window
    const char* menu;            // menu item caption
    const char* filtro;          // open dialog filter, "description|pattern"
    const char* tituloDialogo;   // open dialog title
    const char* tituloProgresso; // caption of the progress window
    bool atualizaListaEstacoes;  // the station list is refreshed afterwards
};

inline constexpr ComandoImportacao kComandoCOP{
    Formato::COP, "Hidrologiacop1Click", "Texto (*.cop)", "Arquivos texto de medições|*.cop",
    "Importação de resumo de medições", "Resumo de medições (.COP)", false};
inline constexpr ComandoImportacao kComandoSEC{
    Formato::SEC, "Hidrologiasec1Click", "&Texto (*.sec)", "Arquivos de seção em texto|*.sec",
    "Importação de arquivo de seção", "Seção transversal (.SEC)", false};
inline constexpr ComandoImportacao kComandoRSM{
    Formato::RSM, "DNAEEsec1Click", "DNAEE (*.rsm)", "Arquivos DNAEE|*.rsm",
    "Importação de resumo de medições", "Resumo de medições (.RSM)", true};

const ComandoImportacao& comando(Formato f);

// ------------------------------------------------------------------ hooks

// A station code the local database does not know (or, for a .sec file, the
// code 0, which always asks for a new station).
struct PedidoEstacao {
    int64_t codigo = 0;
    std::string descricao; // the proposed name: "Estação código " + the code
    std::string caption;   // caption of the station dialog
};

struct ImportHooks {
    // Percent of the file done (0..100, by bytes), called when it changes.
    std::function<void(int percent)> progress;
    // Creates the station of a code the database lacks and returns its
    // IdEstacao, or nothing when the user gives up (the import then stops
    // without writing anything and without a message). The windows show the
    // station dialog here, with the code and the name filled in and the caption
    // of the request. Without this hook an unknown code stops the import with
    // an error naming the code.
    std::function<std::optional<int64_t>(const PedidoEstacao&)> novaEstacao;
    // Shown the plan of a measurement import (.cop, .rsm) once the file is
    // read and before anything is written or any station asked for; false
    // cancels the import (nothing written, the result marked cancelled).
    // Called with every plan, also one with nothing to report. Without it the
    // import goes on.
    std::function<bool(const PlanoImportacao&)> confirmaPlano;
};

// ------------------------------------------------------------------ results

struct ImportResult {
    bool cancelado = false;    // the station dialog or the plan was refused: nothing changed
    int64_t idEstacao = 0;
    int64_t codigo = 0;
    bool estacaoCriada = false;
    long inseridos = 0;        // rows inserted
    std::string mensagem;      // "Total de registros inseridos: N"
    std::string caption;       // caption of that message: the station code
    PlanoImportacao plano;     // measurement imports: what was (or would be) written
};

// ------------------------------------------------------------------ imports
// Each throws tarvo::Error (a db::PostError when the database refuses a key) with a
// Portuguese message naming the file, the line or record and the problem;
// nothing is changed then.

// Replaces the station's measurements (mandatory-point copies included) with
// those of a .cop file, as the import plan (import/plano.h) has them:
// repetitions skipped, repeated numbers renumbered.
ImportResult ImportaDadosCOP(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks);
// Replaces the station's cross-section points with those of a .sec file.
ImportResult ImportaDadosSEC(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks);
// Replaces the station's measurements with the records of a DNAEE .rsm file,
// through the import plan as the .cop import.
ImportResult ImportaDadosRSM(db::TDM& dm, const std::string& arquivo, const ImportHooks& hooks);

ImportResult importaDados(Formato f, db::TDM& dm, const std::string& arquivo,
                          const ImportHooks& hooks);

} // namespace tarvo::import
