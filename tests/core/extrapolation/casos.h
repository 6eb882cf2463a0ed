#pragma once
// Pieces the extrapolation tests share: a measurement made in one line and
// the error a call raises.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "common/error.h"
#include "db/records.h"

namespace tarvo::test {

// A measurement of station 1.
inline db::Medida medida(double numero, double cota, double vazao,
                         std::optional<double> area = {}) {
    db::Medida m;
    m.Estacao = 1;
    m.Numero = numero;
    m.Cota = cota;
    m.Vazao = vazao;
    m.Area = area;
    return m;
}

// The message and caption of the error a call raises; empty when none.
inline std::pair<std::string, std::string> recusa(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return {e.what(), e.caption()};
    }
    return {};
}

} // namespace tarvo::test
