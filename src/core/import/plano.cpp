/*
 * Builds the import plan from measurement rows in two passes. The first pass skips rows lacking a
 * stage or discharge, and rows whose key matches an earlier row that is to be written. The second
 * pass gives each written row its number: it keeps its own unless the number is absent or
 * non-finite, listed in numerosFora, or already held by an earlier written row. Those rows get
 * fresh numbers counting up from one past the largest number seen. The order of the input
 * therefore decides which copy is written and who keeps a shared number; relatorio, textoRelatorio
 * and escrevePlanoJson then render the finished plan.
 */
#include "import/plano.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "common/json.h"
#include "common/numtext.h"

namespace tarvo::import {

// An absent value gives empty text.
std::string textoNumero(const std::optional<double>& n) { return n ? shortest(*n) : std::string(); }
std::string textoData(const std::optional<Date>& d) { return d ? d->display() : std::string(); }
std::string textoValor(const std::optional<double>& v) { return textoNumero(v); }

namespace {

const char* textoPulo(MotivoPulo m) {
    switch (m) {
    case MotivoPulo::SemCota: return "sem cota";
    case MotivoPulo::SemVazao: return "sem vazão";
    case MotivoPulo::SemCotaNemVazao: return "sem cota e sem vazão";
    case MotivoPulo::Repetida: return "repete";
    }
    return "";
}

// "nº 25, 06/07/2001, cota 102 cm, vazão 122.8 m³/s" with the absent parts said.
std::string descricao(const LinhaPlano& l) {
    // The number is a double, shown in its shortest form through shortest.
    std::string s = l.numero ? "nº " + shortest(*l.numero) : std::string("sem número");
    s += l.data ? ", " + l.data->display() : std::string(", sem data");
    s += l.cota ? ", cota " + shortest(*l.cota) + " cm" : std::string(", sem cota");
    s += l.vazao ? ", vazão " + shortest(*l.vazao) + " m³/s" : std::string(", sem vazão");
    return s;
}

// Key of the repetition test: date, stage and discharge exactly (and, when
// asked, area and velocity).
using Chave = std::tuple<bool, Date, double, double, std::optional<double>, std::optional<double>>;
// The stage and discharge are dereferenced without a check, so this must only be called for
// complete rows, as montaPlano does. The leading bool keeps an absent date from matching a row
// dated Date{}. Without area and velocity, the last two members are empty in every key, so they
// never tell rows apart.
Chave chave(const LinhaPlano& l, bool comAreaEVelocidade) {
    if (!comAreaEVelocidade)
        return {l.data.has_value(), l.data.value_or(Date{}), *l.cota, *l.vazao, {}, {}};
    return {l.data.has_value(), l.data.value_or(Date{}), *l.cota, *l.vazao, l.area, l.velocidade};
}

void escreveOpcional(JsonWriter& w, const std::optional<double>& v) {
    if (v) w.value(*v); else w.null();
}
void escreveData(JsonWriter& w, const std::optional<Date>& d) {
    if (d) w.value(d->iso()); else w.null();
}

} // namespace

PlanoImportacao montaPlano(const std::vector<LinhaPlano>& linhas, const OpcoesPlano& opcoes) {
    PlanoImportacao p;
    p.lidas = linhas.size();

    // Skipped rows: incomplete ones, then repetitions of a row written.
    std::vector<size_t> escritas;
    std::map<Chave, size_t> vistas;
    for (size_t i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        std::optional<MotivoPulo> motivo;
        // Incomplete rows are set aside before the key test, so they never enter vistas and cannot
        // be the row that another one repeats.
        if (!l.cota && !l.vazao) motivo = MotivoPulo::SemCotaNemVazao;
        else if (!l.cota) motivo = MotivoPulo::SemCota;
        else if (!l.vazao) motivo = MotivoPulo::SemVazao;
        if (motivo) {
            LinhaPulada s{i, l, *motivo, std::nullopt, {}, textoPulo(*motivo)};
            p.pulados.push_back(std::move(s));
            continue;
        }
        // vistas keeps the first row with each key, so a repetition points to that row and its
        // onde.
        auto [it, nova] = vistas.emplace(chave(l, opcoes.repeticaoComAreaEVelocidade), i);
        if (!nova) {
            LinhaPulada s{i, l, MotivoPulo::Repetida, it->second, linhas[it->second].onde,
                          "repete " + linhas[it->second].onde};
            p.pulados.push_back(std::move(s));
            continue;
        }
        escritas.push_back(i);
    }

    // Numbers: the first row with a number free of the kept measurements keeps it.
    const std::set<double> fora(opcoes.numerosFora.begin(), opcoes.numerosFora.end());
    // Reserved numbers are pushed into maior so that fresh numbers never collide with them.
    double maior = opcoes.maiorNumeroFora;
    for (double n : fora) maior = std::max(maior, n);
    std::map<double, size_t> donos;  // number -> row that keeps it
    std::vector<std::optional<MotivoRenumeracao>> renumera(escritas.size());
    for (size_t k = 0; k < escritas.size(); ++k) {
        const auto& l = linhas[escritas[k]];
        if (!l.numero || !std::isfinite(*l.numero)) {
            renumera[k] = MotivoRenumeracao::SemNumero;
        } else if (fora.count(*l.numero)) {
            renumera[k] = MotivoRenumeracao::NumeroMantido;
        } else if (!donos.emplace(*l.numero, escritas[k]).second) {
            renumera[k] = MotivoRenumeracao::NumeroRepetido;
        } else {
            maior = std::max(maior, *l.numero);
        }
    }
    // With kept numbers 3 and 7, numerosFora of 10 and maiorNumeroFora of 0, fresh numbers start
    // at 11. A fraction is floored first, so a largest number of 7.5 starts them at 8, and the
    // start is never below 1.
    double proximo = std::floor(maior) + 1;
    if (proximo < 1) proximo = 1;
    for (size_t k = 0; k < escritas.size(); ++k) {
        const size_t i = escritas[k];
        LinhaGravar g{i, linhas[i], 0};
        if (!renumera[k]) {
            g.numero = *linhas[i].numero;
        } else {
            g.numero = proximo++;
            LinhaRenumerada r{i, linhas[i], g.numero, *renumera[k], {}};
            switch (*renumera[k]) {
            case MotivoRenumeracao::NumeroRepetido:
                r.motivoTexto = "número repetido (já é de " +
                                linhas[donos.at(*linhas[i].numero)].onde + ")";
                break;
            case MotivoRenumeracao::SemNumero: r.motivoTexto = "sem número"; break;
            case MotivoRenumeracao::NumeroMantido:
                r.motivoTexto = "número de uma medição que a estação mantém";
                break;
            }
            p.renumerados.push_back(std::move(r));
        }
        // The row copy kept for writing carries its final number, while the renumbered entry keeps
        // the row's original number for the report.
        g.linha.numero = g.numero;
        p.gravar.push_back(std::move(g));
    }
    return p;
}

// Gives one summary line first, then one line per skipped row, then one per renumbered row, all in
// plan order. Counts use singular or plural wording through conta, except the count to write.
std::vector<std::string> PlanoImportacao::relatorio() const {
    std::vector<std::string> r;
    auto conta = [](size_t n, const char* um, const char* varios) {
        return std::to_string(n) + " " + (n == 1 ? um : varios);
    };
    r.push_back(conta(lidas, "medição lida", "medições lidas") + ": " +
                std::to_string(gravar.size()) + " a gravar (" + std::to_string(renumerados.size()) +
                " com número novo), " + conta(pulados.size(), "ignorada", "ignoradas") + ".");
    for (auto& s : pulados)
        r.push_back(s.linha.onde + " (" + descricao(s.linha) + "): ignorada, " + s.motivoTexto +
                    ".");
    for (auto& n : renumerados)
        r.push_back(n.linha.onde + " (" + descricao(n.linha) + "): gravada como nº " +
                    shortest(n.novo) + ", " + n.motivoTexto + ".");
    return r;
}

std::string PlanoImportacao::textoRelatorio() const {
    std::string t;
    for (auto& l : relatorio()) {
        if (!t.empty()) t += '\n';
        t += l;
    }
    return t;
}

// Adds the skipped and renumbered arrays as two keys of an object the caller has already opened.
// Absent values are written as null and dates in ISO form; old is the row's original number and
// new the one assigned.
void escrevePlanoJson(JsonWriter& w, const PlanoImportacao& p) {
    w.key("skipped").beginArray();
    for (auto& s : p.pulados) {
        w.beginObject();
        w.key("where").value(s.linha.onde);
        w.key("number");
        escreveOpcional(w, s.linha.numero);
        w.key("date");
        escreveData(w, s.linha.data);
        w.key("stage_cm");
        escreveOpcional(w, s.linha.cota);
        w.key("q");
        escreveOpcional(w, s.linha.vazao);
        w.key("reason").value(s.motivoTexto);
        w.endObject();
    }
    w.endArray();
    w.key("renumbered").beginArray();
    for (auto& n : p.renumerados) {
        w.beginObject();
        w.key("where").value(n.linha.onde);
        w.key("old");
        escreveOpcional(w, n.linha.numero);
        w.key("new").value(n.novo);
        w.key("date");
        escreveData(w, n.linha.data);
        w.key("stage_cm");
        escreveOpcional(w, n.linha.cota);
        w.key("q");
        escreveOpcional(w, n.linha.vazao);
        w.key("reason").value(n.motivoTexto);
        w.endObject();
    }
    w.endArray();
}

} // namespace tarvo::import
