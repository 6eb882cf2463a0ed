/*
 * Evaluates, draws, chooses and stores a station's official rating curves. vazaoOficial is the one
 * evaluator: it interpolates a table linearly between stage steps, or evaluates a power law or a
 * polynomial with the stage converted from cm to metres. The line, the choice of segment for a
 * date and the deviation of a measurement all go through it. curvasOficiais turns rows of
 * Curva_oficial into CurvaOficial values, decoding the table from a space-separated text, and
 * substituiCurvasOficiais writes them back with the same encoding.
 */
#include "curves/oficial.h"

#include <algorithm>
#include <cmath>

#include "common/numtext.h"

namespace tarvo::curves {

namespace {

// Swaps every '.' for ',' so that display texts carry the decimal comma; stored tables are written
// by tabelaTexto without this swap.
std::string virgula(std::string s) {
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}
// A missing coefficient shows as "?" rather than making the whole equation text fail.
std::string num(std::optional<double> v) { return v ? virgula(shortest(*v)) : "?"; }

// Space-separated values; an empty vector gives an empty text, which substituiCurvasOficiais
// stores as NULL instead.
std::string tabelaTexto(const std::vector<double>& t) {
    std::string s;
    for (double v : t) {
        if (!s.empty()) s += ' ';
        s += shortest(v);
    }
    return s;
}

// Splits on single spaces and drops any piece that does not parse, such as the empty piece between
// two spaces, so "1  2" gives {1, 2} and an empty text gives no values.
std::vector<double> tabelaDeTexto(const std::string& s) {
    std::vector<double> out;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = s.find(' ', i);
        if (j == std::string::npos) j = s.size();
        if (auto v = parseNumber(std::string_view(s).substr(i, j - i))) out.push_back(*v);
        i = j + 1;
    }
    return out;
}

} // namespace

// A table curve is described by its size and step; an equation by its formula, with a negative h0
// written as "+ |h0|": h0 = -0.3 gives "(H + 0,3)".
std::string CurvaOficial::equacao() const {
    if (tipoCurva == 2)
        return "tabela de " + std::to_string(tabela.size()) + " vazões, passo " + num(passo) +
               " cm";
    switch (tipoEquacao.value_or(0)) {
    case 1: {
        const bool negativo = h0 && *h0 < 0;
        return "Q = " + num(a) + " (H " + (negativo ? "+ " : "- ") +
               num(negativo ? std::optional<double>(-*h0) : h0) + ")^" + num(n);
    }
    case 2: return "Q = " + num(a0) + " + " + num(a1) + " H";
    case 3: return "Q = " + num(a0) + " + " + num(a1) + " H + " + num(a2) + " H^2";
    case 4:
        return "Q = " + num(a0) + " + " + num(a1) + " H + " + num(a2) + " H^2 + " + num(a3) +
               " H^3";
    }
    return "equação desconhecida";
}

// Stages arrive in cm; tables work in cm, equations in metres (h = cotaCm / 100).
std::optional<double> vazaoOficial(const CurvaOficial& c, double cotaCm) {
    if (!c.cobre(cotaCm)) return std::nullopt;
    const double h = cotaCm / 100.0;
    std::optional<double> q;
    if (c.tipoCurva == 2) {
        if (!c.cotaMin || !c.passo || *c.passo <= 0 || c.tabela.empty()) return std::nullopt;
        // Position in table steps: cotaMin 100, passo 10 and stage 125 give pos 2.5, halfway
        // between tabela[2] and tabela[3]. The 1e-9 lets the last step through when the division
        // rounds just past it.
        const double pos = (cotaCm - *c.cotaMin) / *c.passo;
        if (pos < 0 || pos > static_cast<double>(c.tabela.size() - 1) + 1e-9) return std::nullopt;
        size_t i = static_cast<size_t>(std::floor(pos));
        // The last entry has no next one to interpolate with, so its value is returned as it
        // stands.
        if (i + 1 >= c.tabela.size()) return c.tabela.back();
        const double f = pos - static_cast<double>(i);
        q = c.tabela[i] + f * (c.tabela[i + 1] - c.tabela[i]);
    } else {
        switch (c.tipoEquacao.value_or(0)) {
        case 1: {
            if (!c.a || !c.h0 || !c.n) return std::nullopt;
            const double base = h - *c.h0;
            // Below h0 the base is negative and the power law defines no flow.
            if (base < 0) return std::nullopt;
            q = *c.a * std::pow(base, *c.n);
            break;
        }
        case 2:
        case 3:
        case 4: {
            // The degree follows the type: linear uses a0 and a1, cubic a0 to a3; p holds h^i, and
            // any missing coefficient within the degree gives nothing.
            const int grau = *c.tipoEquacao - 1;
            const std::optional<double> k[4] = {c.a0, c.a1, c.a2, c.a3};
            double s = 0, p = 1;
            for (int i = 0; i <= grau; ++i, p *= h) {
                if (!k[i]) return std::nullopt;
                s += *k[i] * p;
            }
            q = s;
            break;
        }
        default: return std::nullopt;
        }
    }
    // Non-finite or negative discharges count as undefined, which is what breaks the drawn line.
    if (!q || !std::isfinite(*q) || *q < 0) return std::nullopt;
    return q;
}

std::vector<std::vector<PontoOficial>> linhaCurvaOficial(const CurvaOficial& c, double de,
                                                         double ate, int passos) {
    std::vector<std::vector<PontoOficial>> pecas;
    // Clips the requested range to the segment's own bounds before sampling.
    if (c.cotaMin) de = std::max(de, *c.cotaMin);
    if (c.cotaMax) ate = std::min(ate, *c.cotaMax);
    if (!std::isfinite(de) || !std::isfinite(ate) || !(de < ate)) return pecas;
    passos = std::max(passos, 1);
    std::vector<double> cotas;
    for (int i = 0; i <= passos; ++i)
        cotas.push_back(i == passos ? ate : de + (ate - de) * i / passos);
    if (c.tipoCurva == 2 && c.cotaMin && c.passo && *c.passo > 0)
        for (size_t i = 0; i < c.tabela.size(); ++i) {
            const double h = *c.cotaMin + *c.passo * static_cast<double>(i);
            if (h > de && h < ate) cotas.push_back(h);
        }
    // a power law starts at its zero of flow
    if (c.tipoCurva != 2 && c.tipoEquacao == 1 && c.h0 && *c.h0 * 100 > de && *c.h0 * 100 < ate)
        cotas.push_back(*c.h0 * 100);
    std::sort(cotas.begin(), cotas.end());
    std::vector<PontoOficial> atual;
    // Closes the current run; a run of fewer than two points is dropped, as it cannot be drawn as
    // a line.
    auto fecha = [&] {
        if (atual.size() >= 2) pecas.push_back(std::move(atual));
        atual.clear();
    };
    for (double h : cotas) {
        if (auto q = vazaoOficial(c, h))
            atual.push_back({h, *q});
        else
            fecha();
    }
    fecha();
    return pecas;
}

const CurvaOficial* curvaOficialPara(const std::vector<CurvaOficial>& curvas, const Date& data,
                                     double cotaCm, std::optional<int> nivel) {
    // Consisted segments (level 2) are tried before raw ones; a given `nivel` skips the other
    // level.
    for (int nv : {2, 1}) {
        if (nivel && *nivel != nv) continue;
        for (auto& c : curvas)
            if (c.nivel == nv && c.valeEm(data) && vazaoOficial(c, cotaCm)) return &c;
    }
    return nullptr;
}

std::string DesvioOficial::texto() const {
    if (!curva || !desvio) return kSemCurvaOficial;
    return virgula(fixed(*desvio, 2)) + "%";
}

DesvioOficial desvioOficial(const std::vector<CurvaOficial>& curvas, const db::Medida& m,
                            std::optional<int> nivel) {
    DesvioOficial d;
    // A measurement without a date matches no segment and gets an empty result.
    if (!m.Data) return d;
    d.curva = curvaOficialPara(curvas, *m.Data, m.Cota, nivel);
    if (!d.curva) return d;
    // curvaOficialPara picked the segment only if it gave a discharge at this stage, so calculada
    // is set here.
    d.calculada = vazaoOficial(*d.curva, m.Cota);
    // Only a nonzero measured discharge gives a deviation: 105 calculated against 100 measured
    // gives 5.
    if (m.Vazao != 0) d.desvio = (*d.calculada - m.Vazao) / m.Vazao * 100.0;
    return d;
}

std::vector<CurvaOficial> curvasOficiais(db::Database& db, int64_t idEstacao,
                                         std::optional<int> nivel) {
    // A NULL :nivel reads every level; Nivel DESC puts consisted segments first, the order
    // curvaOficialPara expects.
    auto st = db.prepare(
        "SELECT IdCurvaOficial, Nivel, Inicio, Fim, CotaMin, CotaMax, NumeroCurva, TipoCurva,"
        " TipoEquacao, A, H0, N, A0, A1, A2, A3, PassoCota, Tabela FROM Curva_oficial"
        " WHERE Estacao = :est AND (:nivel IS NULL OR Nivel = :nivel)"
        " ORDER BY Nivel DESC, Inicio, IdCurvaOficial");
    st.bind(":est", static_cast<double>(idEstacao));
    if (nivel)
        st.bind(":nivel", static_cast<int64_t>(*nivel));
    else
        st.bindNull(st.parameterIndex(":nivel"));
    std::vector<CurvaOficial> out;
    while (st.step()) {
        CurvaOficial c;
        c.id = st.getInt(0);
        c.estacao = idEstacao;
        c.nivel = static_cast<int>(st.getInt(1));
        // An unreadable date becomes a default Date rather than an error.
        c.inicio = Date::fromIso(st.getText(2)).value_or(Date{});
        c.fim = Date::fromIso(st.getText(3)).value_or(Date{});
        c.cotaMin = st.getOptDouble(4);
        c.cotaMax = st.getOptDouble(5);
        c.numero = st.getText(6);
        c.tipoCurva = static_cast<int>(st.getInt(7));
        if (!st.isNull(8)) c.tipoEquacao = static_cast<int>(st.getInt(8));
        c.a = st.getOptDouble(9);
        c.h0 = st.getOptDouble(10);
        c.n = st.getOptDouble(11);
        c.a0 = st.getOptDouble(12);
        c.a1 = st.getOptDouble(13);
        c.a2 = st.getOptDouble(14);
        c.a3 = st.getOptDouble(15);
        c.passo = st.getOptDouble(16);
        c.tabela = tabelaDeTexto(st.getText(17));
        out.push_back(std::move(c));
    }
    return out;
}

void substituiCurvasOficiais(db::Database& db, int64_t idEstacao, int nivel,
                             const std::vector<CurvaOficial>& curvas) {
    // Every row of the level is deleted first, so an empty list leaves the level with no curves.
    db.prepare("DELETE FROM Curva_oficial WHERE Estacao = ? AND Nivel = ?")
        .bind(1, static_cast<double>(idEstacao))
        .bind(2, static_cast<int64_t>(nivel))
        .run();
    auto ins = db.prepare(
        "INSERT INTO Curva_oficial (Estacao, Nivel, Inicio, Fim, CotaMin, CotaMax, NumeroCurva,"
        " TipoCurva, TipoEquacao, A, H0, N, A0, A1, A2, A3, PassoCota, Tabela)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto& c : curvas) {
        // The one statement is reset and bound anew for each segment.
        ins.reset();
        ins.bind(1, static_cast<double>(idEstacao)).bind(2, static_cast<int64_t>(nivel));
        ins.bind(3, c.inicio.iso()).bind(4, c.fim.iso()).bind(5, c.cotaMin).bind(6, c.cotaMax);
        ins.bind(7, c.numero).bind(8, static_cast<int64_t>(c.tipoCurva));
        if (c.tipoEquacao)
            ins.bind(9, static_cast<int64_t>(*c.tipoEquacao));
        else
            ins.bindNull(9);
        ins.bind(10, c.a).bind(11, c.h0).bind(12, c.n).bind(13, c.a0).bind(14, c.a1);
        ins.bind(15, c.a2).bind(16, c.a3).bind(17, c.passo);
        if (c.tabela.empty())
            ins.bindNull(18);
        else
            ins.bind(18, tabelaTexto(c.tabela));
        ins.run();
    }
}

} // namespace tarvo::curves
