// Whole-file writes: the target is replaced whole or left as it was, no
// temporary stays behind, and those a killed process left are cleared by the
// next write to the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/error.h"
#include "common/gravacao.h"
#include "common/inifile.h"
#include "testsupport.h"

using namespace tarvo;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> nomes(const fs::path& pasta) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(pasta)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The id of a process that has ended.
pid_t processoTerminado() {
    const pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    return p;
}

TEST(GravacaoInteira, SubstituiOAlvoSemDeixarTemporarios) {
    test::TempDir d;
    // A user's file called like our old fixed temporary is left alone.
    test::writeFile(d / "curvas.crv.tmp", "do usuário");
    GravarArquivo(d / "curvas.crv", "um");
    GravarArquivo(d / "curvas.crv", "dois");
    EXPECT_EQ(test::readFile(d / "curvas.crv"), "dois");
    EXPECT_EQ(test::readFile(d / "curvas.crv.tmp"), "do usuário");
    EXPECT_EQ(nomes(d.path()), (std::vector<std::string>{"curvas.crv", "curvas.crv.tmp"}));
}

TEST(GravacaoInteira, FalhaDeixaOAlvoComoEstava) {
    test::TempDir d;
    GravarArquivo(d / "a.ini", "antes");
    // The target is a folder: the rename fails, the temporary goes.
    fs::create_directory(d / "pasta");
    EXPECT_THROW(GravarArquivo(d / "pasta", "x"), Error);
    EXPECT_THROW(GravarArquivo(d / "nao-existe" / "a.ini", "x"), Error);
    if (geteuid() != 0) {
        chmod(d.path().c_str(), 0555);
        EXPECT_THROW(GravarArquivo(d / "a.ini", "depois"), Error);
        chmod(d.path().c_str(), 0755);
    }
    EXPECT_EQ(test::readFile(d / "a.ini"), "antes");
    EXPECT_EQ(nomes(d.path()), (std::vector<std::string>{"a.ini", "pasta"}));
    try {
        GravarArquivo(d / "pasta", "x");
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Não foi possível gravar o arquivo \"" + (d / "pasta").string() + "\": ", 0), 0u);
    }
}

TEST(GravacaoInteira, TemporariosDeProcessosQueNaoRodamMaisSaoRemovidos) {
    test::TempDir d;
    const std::string morto = std::string(kPrefixoTemporario) + std::to_string(processoTerminado()) + "-abc";
    const std::string vivo = std::string(kPrefixoTemporario) + std::to_string(getppid()) + "-abc";
    const std::string meu = std::string(kPrefixoTemporario) + std::to_string(getpid()) + "-abc";
    for (const auto& n : {morto, vivo, meu, std::string(".tarvo-tmp-x"), std::string("outro.tmp")})
        test::writeFile(d / n, "");
    GravarArquivo(d / "a.xls", "conteúdo");
    auto esperado = std::vector<std::string>{".tarvo-tmp-x", meu, vivo, "a.xls", "outro.tmp"};
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(nomes(d.path()), esperado);
}

TEST(GravacaoInteira, MortoNoMeioDaGravacaoNaoEstragaOAlvo) {
    // A child writes a large file over the target and is killed at once,
    // many times: the target is always the old or the new content, whole.
    test::TempDir d;
    const std::string antigo(1000, 'a'), novo(4 << 20, 'b');
    GravarArquivo(d / "alvo", antigo);
    for (int i = 0; i < 20; ++i) {
        const pid_t p = fork();
        if (p == 0) {
            try {
                GravarArquivo(d / "alvo", novo);
            } catch (...) {
            }
            _exit(0);
        }
        usleep(static_cast<useconds_t>(500 * i));
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
        const std::string agora = test::readFile(d / "alvo");
        EXPECT_TRUE(agora == antigo || agora == novo) << "tamanho " << agora.size();
    }
    GravarArquivo(d / "outro", "x");  // clears what the killed children left
    EXPECT_EQ(nomes(d.path()), (std::vector<std::string>{"alvo", "outro"}));
}

TEST(ArquivoIni, LinhasDeOutrosSistemasEMarcaDeOrdem) {
    for (const std::string t : {"[A]\r\nx=1\r\ny = 2 \r\n", "[A]\nx=1\ny = 2 \n", "[A]\rx=1\ry = 2 \r",
                                "\xEF\xBB\xBF[A]\r\nx=1\r\ny = 2", "\xEF\xBB\xBF[A]\rx=1\r\ry=2\r\r"}) {
        const auto ini = IniFile::parse(t);
        EXPECT_EQ(ini.read("a", "X", "-"), "1");
        EXPECT_EQ(ini.read("A", "y", "-"), "2");
        ASSERT_EQ(ini.sections().size(), 1u);
        EXPECT_EQ(ini.sections()[0].name, "A");
    }
}

TEST(ArquivoIni, ArquivoGrandeComOIndice) {
    // 100 000 keys in 1000 sections: every key found, the first of a repeated
    // key wins, and a write after an erase finds the right section.
    std::string t;
    for (int s = 0; s < 1000; ++s) {
        t += "[S" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 100; ++k) t += "K" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\r\n";
        t += "k0=repetida\r\n";
    }
    auto ini = IniFile::parse(t);
    EXPECT_EQ(ini.read("s999", "K99", ""), "99999");
    EXPECT_EQ(ini.read("S500", "k0", ""), "50000");
    EXPECT_FALSE(ini.hasKey("S1", "K100"));
    ini.eraseSection("S0");
    ini.write("s1", "novo", "v");
    EXPECT_EQ(ini.sections()[0].name, "S1");
    EXPECT_EQ(ini.sections()[0].entries.back().key, "novo");
    EXPECT_EQ(IniFile::parse(ini.text()).read("S999", "K5", ""), "99905");
}

} // namespace
