#include "ui/extrapolation/ComandosExtrapolacao.h"

#include <cmath>

#include "common/error.h"
#include "common/numtext.h"
#include "extrapolation/extrapolacoes.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/extrapolation/TDadosCotaExtrapolacao.h"
#include "ui/extrapolation/TDigitarKManning.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace ex = tarvo::extrapolation;

PassosExtrapolacao& passosExtrapolacao() {
    static PassosExtrapolacao p{
        [](TDadosCotaExtrapolacao& d) {
            d.exec();
            return d.confirmado;
        },
        [](TDigitarKManning& d) { d.exec(); },
    };
    return p;
}

namespace {

constexpr int kMaxExtrapolacoes = 100;

struct Pedido {
    int trecho = 0;
    double alvo = 0;
    uint32_t cor = 0;
};

// The dialog: segment, target stage and colour; nothing when not confirmed.
std::optional<Pedido> pedir(TTelaMedicao& tela) {
    auto& a = tela.analise();
    if (a.NumExtrapolacoes() >= kMaxExtrapolacoes)
        throw Error("A análise já tem 100 extrapolações; inicialize o ajuste para fazer outras.",
                    ex::msg::kCaptionAtencao);
    TDadosCotaExtrapolacao dlg(&tela);
    dlg.FormShow(a);
    if (!passosExtrapolacao().executarDadosCota(dlg) || !dlg.confirmado) return std::nullopt;
    auto s = dlg.trechoSelecionado();
    if (!s) return std::nullopt;
    return Pedido{*s, dlg.cotaExtrapolada(), dlg.corValor()};
}

// A record whose discharges did not come out as numbers is taken back: the
// command stops with a message and nothing is drawn or entered.
void verificarNumeros(fitting::Analise& a, int q, bool feitaAntes) {
    const auto& x = a.Extrapolacoes[static_cast<size_t>(q - 1)];
    for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
        const auto& p = x.PontosExtrapolados[static_cast<size_t>(i)];
        if (std::isfinite(p.Vazao) && std::isfinite(p.Cota)) continue;
        a.Extrapolacoes.pop_back();
        a.ExtrapolacaoFeita = feitaAntes;
        throw Error("Problema numérico na extrapolação: a vazão do ponto " + std::to_string(i + 1) +
                        " (cota " + fixed(p.Cota, 0) +
                        " cm) não pôde ser calculada. Nada foi traçado.",
                    ex::msg::kCaptionErro);
    }
}

// The closing sequence shared by the three methods: marker off, the line, the
// summary entry, and back to the first measurement with the marker on top.
void concluir(TTelaMedicao& tela, int s, int q, double alvo) {
    auto& m = tela.grafico->model();
    m.removeMarker();
    TracarPontosExtrapolados(tela, q);
    auto resumo = TfrmDadosEstacao::instance();
    if (resumo && !resumo->MontaDadosExtrapolacao(s, q, alvo)) {
        // the summary could not take it and has closed the analysis
        tela.grafico->replot();
        return;
    }
    if (!tela.analise().Medidas.empty()) tela.irParaMedida(0);
    else tela.grafico->replot();
}

} // namespace

void TracarPontosExtrapolados(TTelaMedicao& tela, int q) {
    const auto& x = tela.analise().Extrapolacoes.at(static_cast<size_t>(q - 1));
    auto& m = tela.grafico->model();
    m.setDataColor(x.Cor);
    m.setLineWidth(2);
    for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
        const auto& p = x.PontosExtrapolados[static_cast<size_t>(i)];
        if (i == 0) m.moveTo(p.Vazao, p.Cota);
        else m.drawTo(p.Vazao, p.Cota);
    }
    const auto& ultimo = x.PontosExtrapolados.back();
    if (m.scaleX().rangeHigh() < ultimo.Vazao) m.scaleX().setRangeHigh(ultimo.Vazao);
    if (m.scaleY().rangeHigh() < ultimo.Cota) m.scaleY().setRangeHigh(ultimo.Cota);
    m.setLineWidth(1);
}

void om_ExtrapLogClick(TTelaMedicao& tela) {
    auto& a = tela.analise();
    auto p = pedir(tela);
    if (!p) return;
    const bool feita = a.ExtrapolacaoFeita;
    const int q = ex::ExtrapolarLogaritmica(a, p->trecho, p->alvo, p->cor);
    verificarNumeros(a, q, feita);
    concluir(tela, p->trecho, q, p->alvo);
}

void om_ExtrapStevensClick(TTelaMedicao& tela) {
    auto& a = tela.analise();
    // the lower bank first: a station without a section is refused before the dialog
    ex::MargensParaMetodo(a.PontosSecao, "Stevens");
    auto p = pedir(tela);
    if (!p) return;
    const bool feita = a.ExtrapolacaoFeita;
    int q = 0;
    {
        CursorEspera espera;
        q = ex::ExtrapolarStevens(a, p->trecho, p->alvo, p->cor);
    }
    verificarNumeros(a, q, feita);
    concluir(tela, p->trecho, q, p->alvo);
}

void om_ExtrapManningClick(TTelaMedicao& tela) {
    auto& a = tela.analise();
    ex::MargensParaMetodo(a.PontosSecao, "Manning");
    auto p = pedir(tela);
    if (!p) return;
    // stage checks, the 30 stages, the section's geometry and each measurement's K
    const ex::PreparoManning preparo = ex::PrepararManning(a, p->trecho, p->alvo, p->cor);
    TDigitarKManning dlg(&tela);
    dlg.TracarKMedicoes(a.Medidas, preparo.K);
    dlg.FormShow();
    passosExtrapolacao().executarKManning(dlg);
    const double k = dlg.valorK();
    const bool feita = a.ExtrapolacaoFeita;
    const int q = ex::ConcluirManning(a, preparo, k);
    verificarNumeros(a, q, feita);
    concluir(tela, p->trecho, q, p->alvo);
}

void conectarExtrapolacao(TTelaMedicao* tela) {
    tela->ganchos.ExtrapLog = [tela] { om_ExtrapLogClick(*tela); };
    tela->ganchos.ExtrapStevens = [tela] { om_ExtrapStevensClick(*tela); };
    tela->ganchos.ExtrapManning = [tela] { om_ExtrapManningClick(*tela); };
    tela->atualizarComandos();
}

} // namespace tarvo::ui
