/*
 * Replaces a file whole. GravarArquivo removes temporaries left by processes that no longer exist,
 * writes the content to a new temporary in the target's folder, flushes it with fsync, renames it
 * over the target and then syncs the folder. Each temporary's name holds the prefix, the writer's
 * process id and a random suffix, which is how RemoverTemporariosAbandonados tells whose it is.
 * Every failure after the temporary is created unlinks it and throws an Error naming the target.
 */
#include "common/gravacao.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <system_error>

#include "common/error.h"

namespace tarvo {

namespace fs = std::filesystem;

namespace {

std::string textoErro(int e) { return std::generic_category().message(e); }

[[noreturn]] void falha(const fs::path& alvo, const std::string& motivo) {
    throw Error("Não foi possível gravar o arquivo \"" + alvo.string() + "\": " + motivo + ".");
}

fs::path pastaDe(const fs::path& alvo) {
    return alvo.has_parent_path() ? alvo.parent_path() : fs::path(".");
}

// Creates the temporary exclusively (never over an existing file) and
// returns its descriptor.
int criarTemporario(const fs::path& alvo, fs::path& nome) {
    std::random_device rd;
    std::mt19937_64 rng((static_cast<uint64_t>(rd()) << 32) ^ rd());
    // The temporary goes in the target's own folder so that the final rename stays within one file
    // system.
    const fs::path pasta = pastaDe(alvo);
    // An existing name is retried with a new random suffix, up to 50 times. Any other open error
    // fails at once.
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
        char sufixo[48];
        std::snprintf(sufixo, sizeof sufixo, "%ld-%012llx", static_cast<long>(::getpid()),
                      static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        nome = pasta / (std::string(kPrefixoTemporario) + sufixo);
        const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) falha(alvo, textoErro(errno));
    }
    falha(alvo, textoErro(EEXIST));
}

void sincronizarPasta(const fs::path& pasta) {
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // some file systems refuse it on folders; the rename is done either way
    ::close(fd);
}

} // namespace

// A file is kept when its name does not parse as prefix, positive pid and '-', when the pid is
// this process, or when kill(pid, 0) does not report ESRCH. EPERM, for example, means the process
// exists. An unreadable folder removes nothing and returns 0.
int RemoverTemporariosAbandonados(const fs::path& pasta) {
    int removidos = 0;
    std::error_code ec;
    fs::directory_iterator it(pasta, ec);
    if (ec) return 0;
    for (const auto& entrada : it) {
        const std::string nome = entrada.path().filename().string();
        if (nome.compare(0, kPrefixoTemporario.size(), kPrefixoTemporario) != 0) continue;
        const char* p = nome.data() + kPrefixoTemporario.size();
        const char* fim = nome.data() + nome.size();
        long pid = 0;
        auto r = std::from_chars(p, fim, pid);
        if (r.ec != std::errc() || r.ptr == fim || *r.ptr != '-' || pid <= 0) continue;
        if (pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (fs::remove(entrada.path(), ec)) ++removidos;
    }
    return removidos;
}

void GravarArquivo(const fs::path& alvo, std::string_view conteudo) {
    RemoverTemporariosAbandonados(pastaDe(alvo));
    fs::path temporario;
    const int fd = criarTemporario(alvo, temporario);
    const char* p = conteudo.data();
    size_t resta = conteudo.size();
    // Repeats write to handle partial writes and EINTR. A zero-byte write is reported as EIO so
    // the loop cannot spin.
    while (resta > 0) {
        const ssize_t n = ::write(fd, p, resta);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(temporario.c_str());
            falha(alvo, textoErro(e));
        }
        p += n;
        resta -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporario.c_str());
        falha(alvo, textoErro(e));
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporario.c_str());
        falha(alvo, textoErro(e));
    }
    // The rename replaces the target in one step, so a reader sees either the old content or the
    // new.
    if (::rename(temporario.c_str(), alvo.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporario.c_str());
        falha(alvo, textoErro(e));
    }
    // Makes the renamed directory entry durable. Any failure to do so is ignored.
    sincronizarPasta(pastaDe(alvo));
}

} // namespace tarvo
