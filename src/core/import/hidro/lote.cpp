/*
 * Runs the Hidro batch-import queries against the database that ArquivoHidro exposes through db().
 * Each function prepares one statement and binds the station code and option flags where it needs
 * them. It then steps through every row in SQL order and collects the records in a vector.
 * Measurement and profile rows are decoded by lerMedicaoHidro and lerPerfilHidro, so each query
 * must select kColunasMedicaoHidro or kColunasPerfilHidro first.
 */
#include "import/hidro/lote.h"

#include <string>

namespace tarvo::import::hidro {

std::vector<EstacaoHidro> estacoesLote(ArquivoHidro& a) {
    // The left join keeps stations whose RioCodigo matches no river, and RioDefinido is then 0;
    // with no distinct, a station joined to two river rows of one code comes out twice.
    auto st = a.db().prepare(
        "select e.codigo,e.nome,e.RioCodigo,r.nome as NomeRio,"
        " r.Codigo is not null as RioDefinido"
        " from estacao e left join rio r on e.RioCodigo = r.Codigo"
        " where"
        " (e.codigo in (select EstacaoCodigo from resumoDescarga) or"
        " e.codigo in (select EstacaoCodigo from PerfilTransversal))"
        " order by e.codigo, e._ordem, r._ordem");
    std::vector<EstacaoHidro> r;
    while (st.step()) {
        EstacaoHidro e;
        e.codigo = st.getInt(0);
        e.nome = st.getOptText(1).value_or("");
        // The river code is read as a double and truncated; a NULL leaves RioCodigo at its
        // default.
        if (auto rio = st.getOptDouble(2)) e.RioCodigo = static_cast<int64_t>(*rio);
        e.NomeRio = st.getOptText(3).value_or("");
        e.rioDefinido = st.getInt(4) != 0;
        r.push_back(std::move(e));
    }
    return r;
}

std::vector<MedicaoHidro> medicoesLote(ArquivoHidro& a, int64_t est, const OpcoesCarga& o) {
    auto st = a.db().prepare(std::string("select ") + kColunasMedicaoHidro +
                             " from ResumoDescarga"
                             " where EstacaoCodigo = :est and"
                             " Importado = :importado and"
                             " ((Temporario = 1 and 1=:novo) or (Temporario = 0 and 1=:permanente)) and"
                             " Removido = :removido and"
                             " ImportadoRepetido <> 1 and"
                             " (nivelConsistencia = :nivelConsistX or"
                             " nivelConsistencia = :nivelConsistBruto or"
                             " nivelConsistencia = :nivelConsistConsistido)"
                             " order by numMedicao, _ordem");
    // An unticked consistency option binds 0, which only repeats the always-accepted level 0, so
    // it adds no rows; "1=:novo" passes only when novo binds 1.
    st.bind(":est", est)
        .bind(":importado", o.importado ? 1 : 0)
        .bind(":permanente", o.permanente ? 1 : 0)
        .bind(":novo", o.novo ? 1 : 0)
        .bind(":removido", o.removido ? 1 : 0)
        .bind(":nivelConsistX", 0)
        .bind(":nivelConsistBruto", o.bruto ? 1 : 0)
        .bind(":nivelConsistConsistido", o.consistido ? 2 : 0);
    std::vector<MedicaoHidro> r;
    while (st.step()) r.push_back(lerMedicaoHidro(st));
    return r;
}

std::vector<PerfilHidro> perfisLote(ArquivoHidro& a, int64_t est) {
    auto st = a.db().prepare(
        std::string("select ") + kColunasPerfilHidro +
        ", (select count(*) from perfilTransversalVert c where a.registroId = c.registroId)"
        " from perfilTransversal a"
        " where EstacaoCodigo = :est and"
        " exists (select 1 from perfilTransversalVert b where a.registroId = b.registroId)"
        " order by data, _ordem");
    st.bind(":est", est);
    std::vector<PerfilHidro> r;
    while (st.step()) {
        auto p = lerPerfilHidro(st);
        // Index 19 is the appended count of verticals, which holds only while kColunasPerfilHidro
        // lists exactly 19 columns.
        p.TotPontos = st.getInt(19);
        r.push_back(std::move(p));
    }
    return r;
}

} // namespace tarvo::import::hidro
