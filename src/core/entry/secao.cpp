/*
 * Reads and shows the two fields of the point dialog, fetches one stored section point by its key,
 * and draws a section's profile on a chart model. Point fields go through lerCampoNumerico from
 * the entry module, so a point's limits and messages follow the same rules as the measurement
 * dialog's numeric fields.
 */
#include "entry/secao.h"

#include "common/numtext.h"

namespace tarvo::entry {

const char* nomeCampoPonto(int campo) {
    static const char* const nomes[cpTotal] = {"Margem", "Cota"};
    // An index outside 0..cpTotal-1 gives an empty name instead of reading past the table.
    return campo >= 0 && campo < cpTotal ? nomes[campo] : "";
}

namespace {
// Reads one required numeric field of the point dialog.
std::optional<ErroCampo> numero(const PontoDigitado& t, int campo, char sep, double& out) {
    std::optional<double> v;
    if (auto e = lerCampoNumerico(t.textos[campo], campo, nomeCampoPonto(campo), sep, true, false,
                                  v))
        return e;
    // The field is read as required, so when no problem comes back `v` holds a value.
    out = *v;
    return std::nullopt;
}
} // namespace

std::optional<ErroCampo> lerPonto(const PontoDigitado& t, char sep, db::Ponto& p,
                                  bool comDistancia) {
    // The distance starts from the stored one so that with comDistancia false it is written back
    // unchanged; both values go to locals first, so `p` stays as it was when the stage field
    // fails.
    double x = p.X, y = 0;
    if (comDistancia)
        if (auto e = numero(t, cpX, sep, x)) return e;
    if (auto e = numero(t, cpCota, sep, y)) return e;
    p.X = x;
    p.Y = y;
    return std::nullopt;
}

PontoDigitado textosPonto(const db::Ponto& p, char sep) {
    PontoDigitado t;
    t.textos[cpX] = textoNumero(p.X, 2, sep);
    t.textos[cpCota] = textoNumero(p.Y, 2, sep);
    return t;
}

std::optional<db::Ponto> pontoPorId(db::TDM& dm, int64_t idPonto) {
    auto st = dm.db().prepare("SELECT Estacao, X, Y, IdPonto, Perfil FROM Ponto WHERE IdPonto = ?");
    st.bind(1, idPonto);
    if (!st.step()) return std::nullopt;
    // The columns are read by position, in the order of the SELECT list.
    return db::Ponto{st.getDouble(0), st.getDouble(1), st.getDouble(2), st.getInt(3),
                     st.getOptDouble(4)};
}

bool TracarPerfil(views::ChartModel& g, const std::vector<db::Ponto>& pontos) {
    // One point gives no segment to draw, so the chart is left exactly as it was.
    if (pontos.size() < 2) return false;
    g.setDataColor(views::cores::Vermelho);
    g.setLineWidth(1);
    g.setPenStyle(views::PenStyle::Solid);
    g.moveTo(pontos.front().X, pontos.front().Y);
    for (size_t i = 1; i < pontos.size(); ++i) g.drawTo(pontos[i].X, pontos[i].Y);
    g.fitToData(0);
    for (views::TScale* s : {&g.scaleX(), &g.scaleY()})
        s->setGridDistance((s->rangeHigh() - s->rangeLow()) / 5);
    return true;
}

} // namespace tarvo::entry
