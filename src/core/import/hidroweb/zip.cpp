/*
 * Lists the files inside a zip held in memory, using libzip, and descends into entries whose names
 * end in ".zip" in any letter case. Nested zips are opened recursively, and their contents are
 * appended in archive order under a path joined with '/'; the inner zip itself is not returned.
 * Folders are skipped and every other entry is read whole into a string. An unknown or oversized
 * entry, a read error, a short read, a check failure at the end of an entry or too deep a nesting
 * raises Error through danificado.
 */
#include "import/hidroweb/zip.h"

#include <zip.h>

#include <memory>

#include "common/error.h"

namespace tarvo::import::hidroweb {

namespace {

constexpr int kProfundidadeMaxima = 4;         // zips inside zips inside zips...
constexpr zip_uint64_t kTamanhoMaximo = 1u << 30; // 1 GiB per inner file

// Each character of s is lowercased before comparing, but fim is not, so fim must be lowercase;
// ".ZIP" then matches ".zip".
bool terminaCom(const std::string& s, const char* fim) {
    std::string f(fim);
    if (s.size() < f.size()) return false;
    for (size_t i = 0; i < f.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - f.size() + i])) != f[i])
            return false;
    return true;
}

[[noreturn]] void danificado(const std::string& nome, const std::string& detalhe) {
    throw Error("Arquivo \"" + nome + "\": o arquivo zip está danificado ou não pode ser lido (" +
                detalhe + ").");
}

struct Fecha {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaArquivo {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

void abre(const std::string& bytes, const std::string& nome, int profundidade,
          std::vector<ArquivoInterno>& out) {
    // abreZip starts at depth 0, so the outer zip plus four levels of inner zips are read and a
    // fifth inner level throws.
    if (profundidade > kProfundidadeMaxima) danificado(nome, "zips encaixados demais");
    zip_error_t erro;
    zip_error_init(&erro);
    // With freep 0 the buffer is neither copied nor freed by libzip, so bytes must outlive the
    // archive; it does, since it stays in scope for the whole call.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &erro);
    if (!src) {
        std::string d = zip_error_strerror(&erro);
        zip_error_fini(&erro);
        danificado(nome, d);
    }
    std::unique_ptr<zip_t, Fecha> z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &erro));
    if (!z) {
        // zip_open_from_source takes ownership of the source only on success, so the source is
        // freed here on failure; on success Fecha discards it along with the archive.
        zip_source_free(src);
        std::string d = zip_error_strerror(&erro);
        zip_error_fini(&erro);
        danificado(nome, d);
    }
    zip_error_fini(&erro);
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
            danificado(nome, zip_strerror(z.get()));
        std::string interno = st.name ? st.name : "";
        if (!interno.empty() && interno.back() == '/') continue; // a folder
        // The size must be known before reading, since it sizes the buffer and ends the read loop;
        // the 1 GiB cap bounds the memory taken per entry.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > kTamanhoMaximo)
            danificado(nome + "/" + interno, "tamanho desconhecido ou grande demais");
        std::unique_ptr<zip_file_t, FechaArquivo> f(
            zip_fopen_index(z.get(), static_cast<zip_uint64_t>(i), 0));
        if (!f) danificado(nome + "/" + interno, zip_strerror(z.get()));
        std::string dados(static_cast<size_t>(st.size), '\0');
        zip_uint64_t lidos = 0;
        while (lidos < st.size) {
            zip_int64_t k = zip_fread(f.get(), dados.data() + lidos, st.size - lidos);
            if (k < 0) danificado(nome + "/" + interno, zip_file_strerror(f.get()));
            // A zero-byte read ends the loop early, and the size check below then reports the
            // entry as incomplete.
            if (k == 0) break;
            lidos += static_cast<zip_uint64_t>(k);
        }
        if (lidos != st.size) danificado(nome + "/" + interno, "conteúdo incompleto");
        // A CRC mismatch shows when the file has been read to its end.
        char extra;
        if (zip_fread(f.get(), &extra, 1) < 0)
            danificado(nome + "/" + interno, zip_file_strerror(f.get()));
        const std::string caminho = nome + "/" + interno;
        // The recursive call shares out, so a nested zip's files appear at the point where that
        // zip sits in the outer archive's order.
        if (terminaCom(interno, ".zip"))
            abre(dados, caminho, profundidade + 1, out);
        else
            out.push_back(ArquivoInterno{caminho, std::move(dados)});
    }
}

} // namespace

bool pareceZip(const std::string& bytes) {
    // Checks for the zip local-file-header signature or, as an empty archive starts, the
    // end-of-central-directory signature.
    return bytes.size() >= 4 && (bytes.compare(0, 4, "PK\x03\x04") == 0 || bytes.compare(0, 4, "PK\x05\x06") == 0);
}

std::vector<ArquivoInterno> abreZip(const std::string& bytes, const std::string& nome) {
    std::vector<ArquivoInterno> out;
    abre(bytes, nome, 0, out);
    return out;
}

} // namespace tarvo::import::hidroweb
