#pragma once
// Small HidroWeb downloads written by the tests: the three tables as the site
// serves them (ISO-8859-1, preamble, ';', decimal comma, CRLF, trailing ';')
// and zips of them made with libzip, nested like the site's bundle.
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace hwfix {

// UTF-8 text (Latin-1 letters only) as ISO-8859-1 bytes.
inline std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            auto c2 = static_cast<unsigned char>(utf8[++i]);
            out += static_cast<char>(((c & 0x1F) << 6) | (c2 & 0x3F));
        }
    }
    return out;
}

// The site's preamble: `extra` blank lines make it 10 to 13 lines long.
inline std::string preambulo(const std::string& legenda, int codigo, int extra = 0) {
    std::string s = "Sistema de Informações Hidrológicas\r\nVersão Web 3.0\r\n"
                    "© 2018 Agência Nacional de Águas (ANA)\r\n\r\n"
                    "NivelConsistencia: 1 = Bruto, 2 = Consistido\r\n" +
                    legenda + "\r\nRestrições da consulta:\r\nCódigo da Estação:" +
                    std::to_string(codigo) + "\r\n\r\n\r\n";
    for (int i = 0; i < extra; ++i) s += "\r\n";
    return s;
}

inline std::string linhas(const std::vector<std::string>& ls) {
    std::string s;
    for (auto& l : ls) s += l + "\r\n";
    return s;
}

// A gauging summary of station 37340000: three consisted gaugings, and at the
// raw level a gauge reading (Q 0), an exact copy of a gauging under another
// number and a distinct gauging repeating a number.
inline std::string resumoUtf8(int extra = 0) {
    return preambulo("", 37340000, extra) +
           linhas({"EstacaoCodigo;NivelConsistencia;Data;Hora;NumMedicao;Cota;Vazao;AreaMolhada;"
                   "Largura;VelMedia;Profundidade;datains;dataalt;respalt;tecnico;medidorvazao",
                   "37340000;2;10/07/1969;01/01/1900 09:00:00;180;82;1,71;4,79;22,30;0,357;0,21;;;;"
                   "José;;",
                   "37340000;2;11/07/1969;;181;120;15,4;20,1;30,0;0,766;0,67;;;;;;",
                   "37340000;2;05/03/1973;01/01/1900 14:30:00;200;250;88,25;70,5;40,2;1,252;1,75;;;;"
                   ";;",
                   "37340000;1;05/02/2020;01/01/1900 09:00:00;347;145;0;;;;;;;;Rodrigo;;",
                   "37340000;1;08/08/1997;;311;95;3,5;6,1;20;0,57;0,3;;;;;;",
                   "37340000;1;08/08/1997;;365;95;3,5;6,1;20;0,57;0,3;;;;;;",
                   "37340000;1;09/08/1997;;311;96;3,6;6,2;20;0,58;0,3;;;;;;"});
}

// The same table with its columns in another order and columns of a later
// year missing (datains...).
inline std::string resumoOutraOrdemUtf8() {
    return preambulo("", 37340000, 3) +
           linhas({"NivelConsistencia;EstacaoCodigo;NumMedicao;Data;Vazao;Cota;VelMedia;"
                   "AreaMolhada;Hora;Largura;Profundidade;tecnico",
                   "2;37340000;180;10/07/1969;1,71;82;0,357;4,79;01/01/1900 09:00:00;22,30;0,21;José;",
                   "2;37340000;181;11/07/1969;15,4;120;0,766;20,1;;30,0;0,67;;",
                   "2;37340000;200;05/03/1973;88,25;250;1,252;70,5;01/01/1900 14:30:00;40,2;1,75;;",
                   "1;37340000;347;05/02/2020;0;145;;;01/01/1900 09:00:00;;;Rodrigo;",
                   "1;37340000;311;08/08/1997;3,5;95;0,57;6,1;;20;0,3;;",
                   "1;37340000;365;08/08/1997;3,5;95;0,57;6,1;;20;0,3;;",
                   "1;37340000;311;09/08/1997;3,6;96;0,58;6,2;;20;0,3;;"});
}

// Verticais field of a survey: the cumulative prefixes of the pairs.
inline std::string verticais(const std::vector<std::pair<std::string, std::string>>& pares) {
    std::string s;
    for (size_t k = 1; k <= pares.size(); ++k)
        for (size_t i = 0; i < k; ++i) s += pares[i].first + ";" + pares[i].second + ";|";
    return s;
}

inline const char* kCabecalhoPerfil =
    "EstacaoCodigo;NivelConsistencia;Data;Hora;NumLevantamento;TipoSecao;NumVerticais;"
    "DistanciaPIPF;EixoXDistMaxima;EixoXDistMinima;EixoYCotaMaxima;EixoYCotaMinima;"
    "ElmGeomPassoCota;Observacoes;Verticais";

// Two surveys: the first lists its verticals out of distance order with one
// distance given twice.
inline std::string perfilUtf8(int extra = 1) {
    return preambulo("TipoSecao: 1 = Régua, 2 = Medição\r\n", 37340000, extra) +
           linhas({kCabecalhoPerfil,
                   "37340000;1;18/10/2018;01/01/1900 09:50:00;31;2;5;165,0;165,00;1,00;12;16;10;;" +
                       verticais({{"0,00", "1209"}, {"10,00", "660"}, {"5,00", "670"},
                                  {"10,00", "655"}, {"20,00", "1100"}}),
                   "37340000;2;19/05/1986;;1;2;3;165,0;;;;;10;obs;" +
                       verticais({{"0,00", "900"}, {"80,5", "120"}, {"165,0", "950"}})});
}

inline const char* kCabecalhoCurva =
    "EstacaoCodigo;NivelConsistencia;PeriodoValidadeInicio;PeriodoValidadeFim;CotaMaxima;"
    "CotaMinima;TipoCurva;NumeroCurva;TipoEquacao;CoefA;CoefH0;CoefN;CoefA0;CoefA1;CoefA2;"
    "CoefA3;TabelaPassoCota";

inline std::string legendaCurva() {
    return "TipoCurva: 1 = Equação, 2 = Tabela\r\nTipoEquacao: 1 = Potência (Q(H) = a(H - "
           "h0)^n), 2 = Linear (Q(H) = a0 + a1H)\r\n";
}

// Official curves: two level-2 power segments (periods as day serials) and one
// level-1 parabola (period as dates).
inline std::string curvasUtf8(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> ls = {
        kCabecalhoCurva,
        "37340000;2;25317;27159;550;0;1;01/;1;20,228500;0,47;2,370;;;;;1;",
        "37340000;2;27160;27941;247;30;1;01/02;1;22,259600;0,80;2,295;;;;;1;;;;;;;",
        "37340000;1;28/09/2013;31/01/2018;650;80;1;01/;3;;;;1,5;2,25;0,5;;1;"};
    ls.insert(ls.end(), extra.begin(), extra.end());
    return preambulo(legendaCurva(), 37340000, 0) + linhas(ls);
}

// A daily-stage table (not ours).
inline std::string cotasUtf8() {
    return preambulo("", 37340000, 2) +
           linhas({"EstacaoCodigo;NivelConsistencia;Data;Hora;MediaDiaria;TipoMedicaoCotas;"
                   "Maxima;Minima;Media;Cota01;Cota02",
                   "37340000;1;01/01/2000;;1;1;120;100;110;100;120;"});
}

// A zip holding `arquivos` (name, bytes), written by libzip; `guardar` stores
// them uncompressed. An empty list gives the 22-byte empty archive.
inline std::string zipa(const std::vector<std::pair<std::string, std::string>>& arquivos,
                        bool guardar = false) {
    if (arquivos.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    tarvo::test::TempDir d;
    auto caminho = (d / "z.zip").string();
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("zip_open");
    for (auto& [nome, bytes] : arquivos) {
        zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        zip_int64_t i = s ? zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE) : -1;
        if (i < 0) throw std::runtime_error("zip_file_add");
        if (guardar) zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
    return tarvo::test::readFile(caminho);
}

// The site's bundle: one inner zip per table.
inline std::string pacote(const std::string& resumo, const std::string& perfil,
                          const std::string& curvas) {
    return zipa({{"curvadescarga_C_37340000.zip", zipa({{"curvadescarga_C_37340000.csv", curvas}})},
                 {"cotas_C_37340000.zip", zipa({{"cotas_C_37340000.csv", latin1(cotasUtf8())}})},
                 {"PerfilTransversal_C_37340000.zip",
                  zipa({{"PerfilTransversal_C_37340000.csv", perfil}})},
                 {"ResumoDescarga_C_37340000.zip",
                  zipa({{"ResumoDescarga_C_37340000.csv", resumo}})}});
}

} // namespace hwfix
