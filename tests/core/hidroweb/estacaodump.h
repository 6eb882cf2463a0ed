#pragma once
// What a station holds, as text, for comparing stations and checking that a
// refused import changed nothing.
#include <string>

#include "common/numtext.h"
#include "db/datamodule.h"

namespace hwfix {

inline std::string consulta(tarvo::db::Database& d, const std::string& sql) {
    auto st = d.prepare(sql);
    std::string s;
    while (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            s += (st.isNull(i) ? std::string("null") : st.getText(i)) + "|";
        s += "\n";
    }
    return s;
}

// Every station with its measurements, cross-section points (in key order)
// and official curves, keys left out.
inline std::string conteudo(tarvo::db::TDM& dm) {
    auto& d = dm.db();
    return consulta(d, "SELECT Codigo, Descricao, Rio FROM Estacao ORDER BY Codigo") + "--\n" +
           consulta(d, "SELECT e.Codigo, Numero, Data, Cota, Vazao, Area, Velocidade, "
                       "Ponto_obrigatorio FROM Medida m JOIN Estacao e ON e.IdEstacao = "
                       "m.Estacao ORDER BY e.Codigo, Numero") +
           "--\n" +
           consulta(d, "SELECT e.Codigo, X, Y, Perfil FROM Ponto p JOIN Estacao e ON "
                       "e.IdEstacao = p.Estacao ORDER BY e.Codigo, IdPonto") +
           "--\n" +
           consulta(d, "SELECT e.Codigo, Nivel, Inicio, Fim, CotaMin, CotaMax, NumeroCurva, "
                       "TipoCurva, TipoEquacao, A, H0, N, A0, A1, A2, A3, PassoCota, Tabela "
                       "FROM Curva_oficial c JOIN Estacao e ON e.IdEstacao = c.Estacao "
                       "ORDER BY e.Codigo, IdCurvaOficial");
}

} // namespace hwfix
