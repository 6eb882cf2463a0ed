// Damaged Hidro files: a valid file is written here, one page of it is then
// altered the way a bad sector or a broken copy alters it, and the file must
// be refused with the name of the table, never half read (nor crash the
// program: libmdb trusts the usage map it is given).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/error.h"
#include "db/datamodule.h"
#include "hidrofixture.h"
#include "import/hidro/importacao.h"

using namespace tarvo;
using namespace tarvo::import::hidro;
using tarvo::test::HidroSpec;
using tarvo::test::TempDir;

namespace {

constexpr size_t kPagina = 4096;  // Jet 4, as the writer makes them

uint32_t le32(const std::string& b, size_t o) {
    uint32_t v;
    std::memcpy(&v, b.data() + o, 4);
    return v;
}
void poe32(std::string& b, size_t o, uint32_t v) { std::memcpy(b.data() + o, &v, 4); }

size_t paginaDefinicao(const std::string& b, uint32_t linhas) {
    return tarvo::test::paginaDefinicaoJet(b, linhas);
}

// The data pages of the table defined on page `tdef`.
std::vector<size_t> paginasDados(const std::string& b, size_t tdef) {
    std::vector<size_t> r;
    for (size_t p = 1; p * kPagina < b.size(); ++p)
        if (b[p * kPagina] == 0x01 && le32(b, p * kPagina + 4) == tdef) r.push_back(p);
    return r;
}

// Offset in the file of the usage map row of the table defined on `tdef`.
size_t inicioMapa(const std::string& b, size_t tdef) {
    const uint32_t ptr = le32(b, tdef * kPagina + 55);
    const size_t pg = ptr >> 8, linha = ptr & 0xff;
    uint16_t inicio;
    std::memcpy(&inicio, b.data() + pg * kPagina + 14 + 2 * linha, 2);
    return pg * kPagina + (inicio & 0x1fff);
}

// 300 measurements (several data pages) and a profile of 40 verticals.
HidroSpec specGrande() {
    HidroSpec s;
    s.rio(9000, "RIO DOCE");
    s.estacao(100, "PONTE ALTA", "9000");
    for (int i = 1; i <= 300; ++i) s.medicao(HidroSpec::Med{100, std::to_string(i)});
    s.perfil(HidroSpec::Perf{7, 100, "1"});
    for (int i = 0; i < 40; ++i) s.vertical(7, i, 100 - i);
    return s;
}

} // namespace

TEST(HidroDanificado, RecusadoComONomeDaTabela) {
    TempDir tmp;
    const std::string bom = tarvo::test::readFile(specGrande().build(tmp));
    {
        auto h = ArquivoHidro::abrir(specGrande().build(tmp).string());
        ASSERT_EQ(h.ado_medicaoHidro(100, 0, 1, 1).size(), 300u);
    }
    const size_t medicoes = paginaDefinicao(bom, 300), verticais = paginaDefinicao(bom, 40);
    const auto dadosMedicoes = paginasDados(bom, medicoes);
    ASSERT_GE(dadosMedicoes.size(), 3u);

    struct Caso {
        const char* nome;
        std::function<void(std::string&)> estraga;
        std::string texto;
    };
    const Caso casos[] = {
        {"página de dados ilegível",
         [&](std::string& b) { b[dadosMedicoes[1] * kPagina] = 0x00; },
         "está danificado (tabela ResumoDescarga: 300 linhas declaradas, "},
        {"bloco zerado numa página de dados",  // libmdb reads all-NULL rows there
         [&](std::string& b) { std::fill_n(b.begin() + long(dadosMedicoes[1] * kPagina + 1024), 512, '\0'); },
         "(tabela ResumoDescarga: linha "},
        {"mapa numa linha inexistente",  // as the reproducer: libmdb dereferences an empty map
         [&](std::string& b) { b[verticais * kPagina + 55] = char(0xf0); },
         "está danificado (tabela PerfilTransversalVert: o mapa de páginas"},
        {"mapa de tipo desconhecido",
         [&](std::string& b) { b[inicioMapa(b, verticais)] = 3; },
         "(tabela PerfilTransversalVert: o mapa de páginas (página"},
        {"mapa apontando para fora do arquivo",  // libmdb would end the process
         [&](std::string& b) {
             size_t m = inicioMapa(b, medicoes);
             b[m] = 1;
             poe32(b, m + 1, 0x00ffff00);
         },
         "aponta para fora do arquivo"},
        {"definição da tabela sobrescrita",
         [&](std::string& b) { b[medicoes * kPagina] = 0x01; },
         "(tabela ResumoDescarga: a definição da tabela (página"},
        {"catálogo com mapa inválido",
         [&](std::string& b) { b[2 * kPagina + 55] = char(0xf0); },
         "(tabela MSysObjects: o mapa de páginas"},
    };
    for (auto& c : casos) {
        std::string b = bom;
        c.estraga(b);
        ASSERT_NE(b, bom) << c.nome;
        auto arq = tmp / (std::string(c.nome) + ".mdb");
        tarvo::test::writeFile(arq, b);
        try {
            ArquivoHidro::abrir(arq.string());
            ADD_FAILURE() << c.nome << ": read";
        } catch (const Error& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.rfind("O arquivo \"" + arq.string() + "\" está danificado (tabela ", 0), 0u)
                << c.nome << ": " << m;
            EXPECT_NE(m.find(c.texto), std::string::npos) << c.nome << ": " << m;
        }
    }

    // The rivers' copy reads the whole file first: the local database stays.
    std::string b = bom;
    b[dadosMedicoes[1] * kPagina] = 0x00;
    auto arq = tmp / "rios.mdb";
    tarvo::test::writeFile(arq, b);
    TempDir dados;
    db::TDM dm;
    dm.open(dados.path());
    dm.insertRio(db::Rio{9000, "NOME LOCAL"});
    EXPECT_THROW(ImportaDadosRio(dm, arq.string()), Error);
    EXPECT_EQ(dm.rioPorId(9000)->Nome, "NOME LOCAL");
    EXPECT_EQ(dm.qu_rio1().size(), 1u);
}

// The commands of `tarvo hidro` on damaged copies of a sound file: each one
// ends with status 1 and says the file is damaged (never a crash, never a
// partial import). The damage is that of the files seen in the field: a usage
// map that points nowhere, a page of another kind, a table of row offsets
// that leaves the page, a declared row count that the pages do not hold, a
// copy cut short.
TEST(HidroDanificado, ComandosTerminamComStatus1) {
    TempDir tmp;
    const auto sao = specGrande().build(tmp);
    const std::string bom = tarvo::test::readFile(sao);
    const size_t medicoes = paginaDefinicao(bom, 300), verticais = paginaDefinicao(bom, 40);
    const auto pags = paginasDados(bom, medicoes);
    ASSERT_GE(pags.size(), 3u);
    auto poe16 = [](std::string& b, size_t o, uint16_t v) { std::memcpy(b.data() + o, &v, 2); };

    struct Caso {
        const char* nome;
        std::function<void(std::string&)> estraga;
        const char* texto;  // what the message says of the damage
    };
    const Caso casos[] = {
        {"mapa numa linha inexistente", [&](std::string& b) { b[verticais * kPagina + 55] = char(0xf0); },
         "(tabela PerfilTransversalVert: o mapa de páginas (página 1, linha 240) não existe)"},
        {"mapa de páginas livres numa linha inexistente",
         [&](std::string& b) { b[medicoes * kPagina + 59] = char(0xf0); },
         "(tabela ResumoDescarga: o mapa de páginas (página 1, linha 240) não existe)"},
        {"mapa de tipo desconhecido", [&](std::string& b) { b[inicioMapa(b, medicoes)] = 7; },
         "é de tipo desconhecido (7)"},
        {"mapa com páginas além do fim",
         [&](std::string& b) {
             size_t m = inicioMapa(b, medicoes);
             b[m] = 1;
             poe32(b, m + 1, 0x7fffffff);
         },
         "aponta para fora do arquivo (página 2147483647)"},
        {"página de dados de outro tipo", [&](std::string& b) { b[pags[0] * kPagina] = 0x04; },
         "(tabela ResumoDescarga: 300 linhas declaradas, "},
        {"definição de outro tipo", [&](std::string& b) { b[verticais * kPagina] = 0x01; },
         "(tabela PerfilTransversalVert: a definição da tabela (página"},
        {"deslocamento de linha fora da página",
         [&](std::string& b) { poe16(b, pags[1] * kPagina + 14 + 2 * 3, 0x1ff0); },
         "tem a linha 4 fora da página (posição 8176)"},
        {"contagem de linhas da página enorme",
         [&](std::string& b) { poe16(b, pags[1] * kPagina + 12, 0x7fff); },
         "declara 32767 linhas, mais do que cabem nela"},
        {"linhas declaradas a mais", [&](std::string& b) { poe32(b, medicoes * kPagina + 16, 301); },
         "(tabela ResumoDescarga: 301 linhas declaradas, 300 lidas)"},
        {"linhas declaradas a menos", [&](std::string& b) { poe32(b, medicoes * kPagina + 16, 299); },
         "(tabela ResumoDescarga: 299 linhas declaradas, 300 lidas)"},
        {"arquivo cortado no meio de uma página",
         [&](std::string& b) { b.resize(pags[1] * kPagina + 100); }, "está danificado (tabela "},
        {"arquivo cortado entre páginas", [&](std::string& b) { b.resize(b.size() - kPagina); },
         "está danificado (tabela "},
    };
    const std::string tool = tarvo::test::tarvoTool().string();
    for (auto& c : casos) {
        std::string b = bom;
        c.estraga(b);
        ASSERT_NE(b, bom) << c.nome;
        auto arq = tmp / (std::string(c.nome) + ".mdb");
        tarvo::test::writeFile(arq, b);
        TempDir dados;
        const std::string a = "'" + arq.string() + "'", d = " --data '" + dados.path().string() + "'";
        std::string out;
        ASSERT_EQ(tarvo::test::runCommand("'" + tool + "' init '" + dados.path().string() + "'", &out), 0);
        for (const std::string& args :
             {"hidro stations " + a,
              "hidro import-measurements " + a + d +
                  " --station 100 --situation Novo --consistency Bruto",
              "hidro import-profile " + a + d + " --station 100 --survey 1 --level 2",
              "hidro import-rivers " + a + d}) {
            out.clear();
            const int rc = tarvo::test::runTarvo(args, &out);
            EXPECT_EQ(rc, 1) << c.nome << ": " << args << "\n" << out;
            EXPECT_NE(out.find("O arquivo \"" + arq.string() + "\" está danificado"),
                      std::string::npos)
                << c.nome << ": " << args << "\n" << out;
            EXPECT_NE(out.find(c.texto), std::string::npos) << c.nome << ": " << args << "\n" << out;
        }
        // nothing reached the local database
        out.clear();
        ASSERT_EQ(tarvo::test::runTarvo("stations" + d + " --json", &out), 0) << out;
        EXPECT_EQ(out.find("100"), std::string::npos) << c.nome << "\n" << out;
    }
    // The sound file goes through the same commands.
    TempDir dados;
    std::string out;
    ASSERT_EQ(tarvo::test::runCommand("'" + tool + "' init '" + dados.path().string() + "'", &out), 0);
    ASSERT_EQ(tarvo::test::runTarvo("hidro import-measurements '" + sao.string() + "' --data '" +
                                        dados.path().string() +
                                        "' --station 100 --situation Novo --consistency Bruto",
                                    &out),
              0)
        << out;
}
