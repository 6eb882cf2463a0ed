#pragma once
// Checking what the user types into the station and measurement dialogs.
// Numbers use the machine's decimal separator (a point is accepted too),
// dates are "dd/mm/yyyy". A bad value gives a Portuguese message naming the
// field, and the caller posts nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/records.h"

namespace tarvo::entry {

// The numeric edits accept values up to this (and down to its negative).
constexpr double kValorMaximo = 99999999.9;

// A typed number: blanks around it allowed; the given decimal separator or a
// point; no thousands separators. Nothing when the text is not a finite number.
std::optional<double> lerNumeroDigitado(std::string_view text, char separadorDecimal);

// The problem found in one field: which field (the caller puts the focus on
// it), the message and the caption of its box.
struct ErroCampo {
    int campo = 0;
    std::string mensagem;
    std::string caption;
};

// Reads one typed numeric field, `nome` and `campo` naming it in the problem
// found: an empty text is refused when `obrigatorio`, otherwise it reads as
// nothing; a value must lie within ±kValorMaximo, and be whole when
// `inteiro`. A zero is stored without sign.
std::optional<ErroCampo> lerCampoNumerico(std::string_view texto, int campo,
                                          const std::string& nome, char separadorDecimal,
                                          bool obrigatorio, bool inteiro,
                                          std::optional<double>& out);

// ---------------------------------------------------------------- stations

// A typed station code: a whole number within 32 bits.
std::optional<int64_t> lerCodigoEstacao(std::string_view text);
// The message for a code text that lerCodigoEstacao refuses.
std::string mensagemCodigoInvalido(std::string_view text);

// The OK rule of the station dialog: a code must have been typed or the
// station must already carry one (the river may stay undefined). Empty when
// the station may be posted.
std::string conferirEstacao(bool codigoDigitado, int64_t codigo);

// ---------------------------------------------------------------- measurements

enum CampoMedida { cmNumero, cmData, cmCota, cmVazao, cmArea, cmVelocidade, cmTotal };
// "Número", "Data", "Cota", "Vazão", "Área", "Velocidade".
const char* nomeCampoMedida(int campo);

// The six texts of the measurement dialog, in field order.
struct MedidaDigitada {
    std::string textos[cmTotal];
};

// Reads the six texts into `m` (its station, forced-point mark and key are
// kept). Number, stage and discharge are required; date, area and velocity
// may be left empty (stored empty). The number is a whole number. Returns the
// first problem in field order, nothing when every field is good; `m` is only
// changed when all are good.
std::optional<ErroCampo> lerMedida(const MedidaDigitada& t, char separadorDecimal, db::Medida& m);

// The texts a measurement shows in the dialog: number and stage without
// decimals, the others with two, unless the stored value has more, which is
// then shown whole so that saving the row again does not change it.
MedidaDigitada textosMedida(const db::Medida& m, char separadorDecimal);
// One number as the dialog and the list show it (see textosMedida).
std::string textoNumero(double v, int decimais, char separadorDecimal);

} // namespace tarvo::entry
