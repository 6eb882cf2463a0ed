// Failures of the database reach the user in Portuguese with the operation
// and the file; a writer that finds the file busy gives up with that message
// and changes nothing; transactions inside transactions are savepoints; an
// import that creates its station creates nothing when it fails.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "common/error.h"
#include "db/datamodule.h"
#include "import/fileimport.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::db;

namespace {

TEST(ErrosSql, CausaEmPortuguesPeloCodigo) {
    const std::pair<int, const char*> casos[] = {
        {SQLITE_BUSY, "em uso por outro programa"},
        {SQLITE_LOCKED, "em uso por outro programa"},
        {SQLITE_FULL, "o disco está cheio"},
        {SQLITE_IOERR_WRITE, "erro de leitura ou gravação no disco"},
        {SQLITE_CORRUPT, "danificado"},
        {SQLITE_NOTADB, "danificado"},
        {SQLITE_TOOBIG, "grande demais"},
        {SQLITE_READONLY, "somente leitura"},
        {SQLITE_CONSTRAINT_CHECK, "restrição"},
    };
    for (auto [codigo, texto] : casos) {
        const SqlError e(codigo, "english text", "/dados/tarvo.sqlite");
        const std::string m = MensagemErroSql(e, "Erro ao importar", true);
        EXPECT_NE(m.find(texto), std::string::npos) << m;
        EXPECT_EQ(m.find("english"), std::string::npos) << m;
        EXPECT_EQ(m.rfind("Erro ao importar, arquivo \"/dados/tarvo.sqlite\": ", 0), 0u) << m;
        EXPECT_NE(m.find("Nenhum dado foi alterado."), std::string::npos) << m;
    }
    // A code without a translation keeps SQLite's words, in parentheses.
    EXPECT_NE(TextoErroSql(SqlError(SQLITE_ERROR, "no such table: x")).find("(no such table: x)"),
              std::string::npos);
}

TEST(ErrosSql, GravacaoComOArquivoOcupadoDesisteENadaMuda) {
    test::TempDir dir;
    TDM dm;
    dm.open(dir.path());
    const auto arquivo = (dir.path() / TDM::kFileName).string();
    Database outra = Database::open(arquivo, false);
    Transaction ocupa(outra);
    outra.exec("INSERT INTO Rio (IdRio, Nome) VALUES (1, 'A')");

    sqlite3_busy_timeout(dm.db().handle(), 200);  // the program waits 30 s
    try {
        Transaction t(dm.db());
        FAIL() << "a segunda transação de gravação começou";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.file(), arquivo);
        const std::string m = MensagemErroSql(e, "Erro no comando \"tarvo import\"", true);
        EXPECT_NE(m.find("\"" + arquivo + "\": o arquivo está em uso por outro programa"), std::string::npos) << m;
    }
    // Reading goes on while the other connection writes.
    auto st = dm.db().prepare("SELECT count(*) FROM Rio");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getInt(0), 0);
}

TEST(ErrosSql, TransacaoDentroDeTransacaoEUmPontoDeSalvamento) {
    test::TempDir dir;
    TDM dm;
    dm.open(dir.path());
    auto& d = dm.db();
    {
        Transaction fora(d);
        d.exec("INSERT INTO Rio (IdRio, Nome) VALUES (1, 'A')");
        {
            Transaction dentro(d);
            d.exec("INSERT INTO Rio (IdRio, Nome) VALUES (2, 'B')");
        }  // rolled back alone
        {
            Transaction dentro(d);
            d.exec("INSERT INTO Rio (IdRio, Nome) VALUES (3, 'C')");
            dentro.commit();
        }
        fora.commit();
    }
    {
        Transaction fora(d);
        Transaction dentro(d);
        d.exec("INSERT INTO Rio (IdRio, Nome) VALUES (4, 'D')");
        dentro.commit();
    }  // the outer one rolls back what the inner one kept
    auto st = d.prepare("SELECT group_concat(Nome, '') FROM (SELECT Nome FROM Rio ORDER BY IdRio)");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getText(0), "AC");
}

TEST(ImportacaoComEstacaoNova, FalhaNaGravacaoNaoDeixaAEstacao) {
    test::TempDir dir;
    TDM dm;
    dm.open(dir.path());
    // The database refuses the third measurement.
    dm.db().exec("CREATE TRIGGER recusa BEFORE INSERT ON Medida WHEN new.Numero = 3 "
                 "BEGIN SELECT RAISE(ABORT, 'recusada'); END");
    test::writeFile(dir / "a.cop", "87654321 RIO\n01/02/2001 1 100 10 0.5 20\n02/02/2001 2 110 11 0.5 21\n"
                                   "03/02/2001 3 120 12 0.5 22\n");
    import::ImportHooks hooks;
    bool criada = false;
    hooks.novaEstacao = [&](const import::PedidoEstacao& p) -> std::optional<int64_t> {
        Estacao e;
        e.Codigo = p.codigo;
        e.Descricao = p.descricao;
        criada = true;
        return dm.insertEstacao(e);
    };
    try {
        import::ImportaDadosCOP(dm, (dir / "a.cop").string(), hooks);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("nenhum dado foi alterado"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(criada);
    EXPECT_FALSE(dm.estacaoPorCodigo(87654321).has_value());
    auto st = dm.db().prepare("SELECT count(*) FROM Medida");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getInt(0), 0);

    // Without the refusal the station and its rows land together.
    dm.db().exec("DROP TRIGGER recusa");
    const auto r = import::ImportaDadosCOP(dm, (dir / "a.cop").string(), hooks);
    EXPECT_TRUE(r.estacaoCriada);
    EXPECT_EQ(r.inseridos, 3);
    EXPECT_TRUE(dm.estacaoPorCodigo(87654321).has_value());
}

} // namespace
