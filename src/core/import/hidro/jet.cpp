#include "import/hidro/jet.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

// glib must come first: mdbtools.h uses its types without including it.
#include <glib.h>
#include <mdbtools.h>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::import::hidro {

namespace {

MdbHandle* H(void* p) { return static_cast<MdbHandle*>(p); }
MdbTableDef* T(void* p) { return static_cast<MdbTableDef*>(p); }

std::string minusculas(const std::string& s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

TipoJet tipoDe(int t) {
    switch (t) {
    case MDB_BOOL: return TipoJet::Booleano;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return TipoJet::Inteiro;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return TipoJet::Real;
    case MDB_DATETIME: return TipoJet::DataHora;
    case MDB_TEXT:
    case MDB_MEMO: return TipoJet::Texto;
    default: return TipoJet::Outro;
    }
}

// A Single read back as the double of its shortest decimal text, so that a
// stage stored as 145.3f reads 145.3 and not 145.300003.
double singleParaDouble(float f) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return f;
    double d = f;
    std::from_chars(buf, p, d);
    return d;
}

// Checks the first page of the file: "Standard Jet DB" and a Jet 3 or Jet 4
// version byte. Returns the version (3 or 4) or 0 when it is no Jet file.
int versaoDoCabecalho(const std::string& arquivo, bool& legivel) {
    std::ifstream in(arquivo, std::ios::binary);
    legivel = in.is_open();
    if (!legivel) return 0;
    std::array<char, 2048> h{};
    in.read(h.data(), h.size());
    if (in.gcount() < static_cast<std::streamsize>(h.size())) return 0;
    if (h[0] != 0 || h[1] != 1 || h[2] != 0 || h[3] != 0) return 0;
    if (std::memcmp(h.data() + 4, "Standard Jet DB", 16) != 0) return 0;
    switch (h[0x14]) {
    case MDB_VER_JET3: return 3;
    case MDB_VER_JET4: return 4;
    default: return 0;
    }
}

// Page layout of the two Jet versions, as far as the checks below need it.
struct LayoutJet {
    uint32_t pagina;        // page size
    int linhasTdef;         // offset of the declared row count in a table definition
    int mapaTdef;           // offset of the pointer to the table's usage map
    int contagemDados;      // offset of the row count in a data page
};

LayoutJet layoutJet(int versao) {
    if (versao == 3) return {2048, 12, 35, 8};
    return {4096, 16, 55, 12};
}

uint16_t le16(const std::vector<unsigned char>& b, size_t o) {
    return static_cast<uint16_t>(b[o] | (b[o + 1] << 8));
}
uint32_t le32(const std::vector<unsigned char>& b, size_t o) {
    return static_cast<uint32_t>(b[o]) | (static_cast<uint32_t>(b[o + 1]) << 8) |
           (static_cast<uint32_t>(b[o + 2]) << 16) | (static_cast<uint32_t>(b[o + 3]) << 24);
}

// Checks, on the file's own bytes, what libmdb follows without checking when
// it walks a table: the table definition and its usage map (the list of the
// table's data pages). A usage map that points outside the file or to a row
// that does not exist makes libmdb read past its buffers or end the process,
// so a damaged one must be found before libmdb is given the table.
// Returns what is wrong, or an empty text.
class VerificadorJet {
public:
    VerificadorJet(const std::string& arquivo, int versao)
        : in_(arquivo, std::ios::binary), l_(layoutJet(versao)) {
        in_.seekg(0, std::ios::end);
        auto tam = static_cast<uint64_t>(in_.tellg());
        paginas_ = tam / l_.pagina;
    }

    std::string tabela(uint32_t tdef) {
        std::vector<unsigned char> pg;
        if (!pagina(tdef, pg) || pg[0] != 0x02)
            return "a definição da tabela (página " + std::to_string(tdef) + ") não é legível";
        // A long definition continues on further pages.
        uint32_t seguinte = le32(pg, 4);
        for (int n = 0; seguinte != 0; ++n) {
            std::vector<unsigned char> cont;
            if (n > 64 || !pagina(seguinte, cont) || cont[0] != 0x02)
                return "a definição da tabela continua numa página ilegível (" +
                       std::to_string(seguinte) + ")";
            seguinte = le32(cont, 4);
        }
        std::vector<uint32_t> paginasDaTabela;
        if (auto f = mapa(le32(pg, static_cast<size_t>(l_.mapaTdef)), &paginasDaTabela); !f.empty())
            return f;
        // libmdb copies the map of pages with free space as well, though it
        // only reads.
        if (auto f = mapa(le32(pg, static_cast<size_t>(l_.mapaTdef) + 4), nullptr); !f.empty())
            return f;
        // The table's data pages: libmdb follows their row offsets as given.
        std::vector<unsigned char> d;
        for (uint32_t p : paginasDaTabela) {
            if (!pagina(p, d) || d[0] != 0x01 || le32(d, 4) != tdef) continue;  // libmdb skips it
            if (auto f = paginaDeDados(d); !f.empty())
                return "a página de dados " + std::to_string(p) + " " + f;
        }
        return {};
    }

private:
    bool pagina(uint32_t n, std::vector<unsigned char>& pg) {
        if (n == 0 || n >= paginas_) return false;
        pg.assign(l_.pagina, 0);
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(static_cast<uint64_t>(n) * l_.pagina));
        in_.read(reinterpret_cast<char*>(pg.data()), static_cast<std::streamsize>(pg.size()));
        return in_.gcount() == static_cast<std::streamsize>(pg.size());
    }

    // What is wrong with the row offsets of a data page, or an empty text.
    std::string paginaDeDados(const std::vector<unsigned char>& b) const {
        const size_t rco = static_cast<size_t>(l_.contagemDados);
        const uint32_t linhas = le16(b, rco);
        const size_t tabela = rco + 2 + 2 * static_cast<size_t>(linhas);
        if (tabela > l_.pagina)
            return "declara " + std::to_string(linhas) + " linhas, mais do que cabem nela";
        // (Rows out of order libmdb passes over by itself; the count of the
        // rows read against the count declared shows them.)
        for (uint32_t i = 0; i < linhas; ++i) {
            const uint32_t inicio = le16(b, rco + 2 + 2 * i) & 0x1fffu;
            if (inicio < tabela || inicio >= l_.pagina)
                return "tem a linha " + std::to_string(i + 1) + " fora da página (posição " +
                       std::to_string(inicio) + ")";
        }
        return {};
    }

    // Checks the usage map row at `ponteiro` (page << 8 | row). When `paginas`
    // is given, it gets the pages the map lists.
    std::string mapa(uint32_t ponteiro, std::vector<uint32_t>* paginas) {
        const uint32_t pg = ponteiro >> 8, linha = ponteiro & 0xff;
        const std::string onde =
            "o mapa de páginas (página " + std::to_string(pg) + ", linha " + std::to_string(linha) + ")";
        std::vector<unsigned char> b;
        if (!pagina(pg, b) || b[0] != 0x01) return onde + " não está numa página de dados";
        const size_t rco = static_cast<size_t>(l_.contagemDados);
        const uint32_t linhas = le16(b, rco);
        if (linha >= linhas || rco + 2 + 2 * static_cast<size_t>(linhas) > l_.pagina)
            return onde + " não existe";
        const uint32_t inicio = le16(b, rco + 2 + 2 * linha) & 0x1fff;
        const uint32_t fim = linha == 0 ? l_.pagina : (le16(b, rco + 2 * linha) & 0x1fffu);
        if (inicio >= fim || fim > l_.pagina || fim - inicio < 5)
            return onde + " tem tamanho inválido";
        switch (b[inicio]) {
        case 0: {  // a bitmap of the pages from a start page
            const uint64_t primeira = le32(b, inicio + 1);
            for (uint32_t i = 0; paginas && inicio + 5 + i / 8 < fim; ++i)
                if (b[inicio + 5 + i / 8] & (1u << (i % 8))) {
                    if (primeira + i >= paginas_) break;
                    paginas->push_back(static_cast<uint32_t>(primeira + i));
                }
            return {};
        }
        case 1:    // the numbers of the bitmap pages
            for (uint32_t o = inicio + 1, n = 0; o + 4 <= fim; o += 4, ++n) {
                uint32_t p = le32(b, o);
                if (p != 0 && p >= paginas_)
                    return onde + " aponta para fora do arquivo (página " + std::to_string(p) + ")";
                std::vector<unsigned char> bits;
                if (p == 0 || !paginas || !pagina(p, bits) || bits[0] != 0x05) continue;
                const uint64_t porPagina = (l_.pagina - 4) * 8ull;
                for (uint32_t i = 0; 4 + i / 8 < l_.pagina; ++i)
                    if (bits[4 + i / 8] & (1u << (i % 8))) {
                        const uint64_t q = n * porPagina + i;
                        if (q >= paginas_) break;
                        paginas->push_back(static_cast<uint32_t>(q));
                    }
            }
            return {};
        default:
            return onde + " é de tipo desconhecido (" + std::to_string(b[inicio]) + ")";
        }
    }

    std::ifstream in_;
    LayoutJet l_;
    uint64_t paginas_ = 0;
};

} // namespace

std::string mensagemArquivoDanificado(const std::string& arquivo, const std::string& tabela,
                                      const std::string& detalhe) {
    return "O arquivo \"" + arquivo + "\" está danificado (tabela " + tabela + ": " + detalhe +
           ").\nNenhum dado foi importado.";
}

const char* nomeTipo(TipoJet t) {
    switch (t) {
    case TipoJet::Booleano: return "sim/não";
    case TipoJet::Inteiro: return "inteiro";
    case TipoJet::Real: return "número real";
    case TipoJet::DataHora: return "data/hora";
    case TipoJet::Texto: return "texto";
    case TipoJet::Outro: return "objeto binário";
    }
    return "";
}

double diasContinuos(double v) {
    if (v >= 0 || !std::isfinite(v)) return v;
    double dia = std::trunc(v);        // -1.25 -> -1
    return dia + (dia - v);            // -1 + 0.25
}

Date dataDosDias(double c) {
    return Date::fromSerial(static_cast<long>(std::floor(c)));
}

int segundosDoDia(double c) {
    double f = c - std::floor(c);
    int s = static_cast<int>(std::lround(f * 86400.0));
    return s >= 86400 ? 86399 : s;
}

// ------------------------------------------------------------------ BancoJet

BancoJet::BancoJet(const std::string& arquivo) : arquivo_(arquivo) {
    bool legivel = false;
    versao_ = versaoDoCabecalho(arquivo, legivel);
    if (!legivel) throw Error("Não foi possível abrir o arquivo \"" + arquivo + "\".");
    if (versao_ == 0)
        throw Error("O arquivo \"" + arquivo +
                    "\" não é um banco de dados do MS Access (Jet 3 ou Jet 4, \".mdb\").");
    MdbHandle* m = mdb_open(arquivo.c_str(), MDB_NOFLAGS);
    if (!m)
        throw Error("O arquivo \"" + arquivo +
                    "\" não pôde ser lido como banco de dados do MS Access.");
    mdb_ = m;
    // The catalog is a table too (its definition is on page 2).
    if (auto falha = VerificadorJet(arquivo, versao_).tabela(2); !falha.empty()) {
        mdb_close(m);
        mdb_ = nullptr;
        throw Error(mensagemArquivoDanificado(arquivo, "MSysObjects", falha));
    }
    if (!mdb_read_catalog(m, MDB_TABLE)) {
        mdb_close(m);
        mdb_ = nullptr;
        throw Error("O arquivo \"" + arquivo +
                    "\" não tem um catálogo de tabelas legível (arquivo danificado?).");
    }
}

BancoJet::~BancoJet() {
    if (mdb_) mdb_close(H(mdb_));
}

std::vector<std::string> BancoJet::tabelas() const {
    std::vector<std::string> r;
    MdbHandle* m = H(mdb_);
    for (unsigned i = 0; i < m->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m->catalog, i));
        if (e->object_type != MDB_TABLE || mdb_is_system_table(e)) continue;
        r.emplace_back(e->object_name);
    }
    return r;
}

bool BancoJet::temTabela(const std::string& nome) const {
    std::string n = minusculas(nome);
    for (auto& t : tabelas())
        if (minusculas(t) == n) return true;
    return false;
}

TabelaJet BancoJet::tabela(const std::string& nome) {
    MdbHandle* m = H(mdb_);
    std::string n = minusculas(nome);
    for (unsigned i = 0; i < m->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m->catalog, i));
        if (e->object_type != MDB_TABLE || mdb_is_system_table(e)) continue;
        if (minusculas(e->object_name) != n) continue;
        if (auto falha = VerificadorJet(arquivo_, versao_).tabela(
                static_cast<uint32_t>(e->table_pg));
            !falha.empty())
            throw Error(mensagemArquivoDanificado(arquivo_, e->object_name, falha));
        MdbTableDef* t = mdb_read_table(e);
        if (!t || !mdb_read_columns(t)) {
            if (t) mdb_free_tabledef(t);
            throw Error("A tabela \"" + nome + "\" do arquivo \"" + arquivo_ +
                        "\" não pôde ser lida (arquivo danificado?).");
        }
        mdb_rewind_table(t);
        return TabelaJet(*this, t, e->object_name);
    }
    throw Error("O arquivo \"" + arquivo_ + "\" não tem a tabela \"" + nome + "\".");
}

// ------------------------------------------------------------------ TabelaJet

TabelaJet::TabelaJet(BancoJet& banco, void* tabela, std::string nome)
    : banco_(&banco), tabela_(tabela), nome_(std::move(nome)) {
    MdbTableDef* t = T(tabela_);
    for (unsigned i = 0; i < t->num_cols; ++i) {
        auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        colunas_.push_back(ColunaJet{c->name, tipoDe(c->col_type), c->col_type});
    }
}

TabelaJet::TabelaJet(TabelaJet&& o) noexcept
    : banco_(o.banco_), tabela_(o.tabela_), nome_(std::move(o.nome_)),
      colunas_(std::move(o.colunas_)), lidas_(o.lidas_) {
    o.tabela_ = nullptr;
}

TabelaJet::~TabelaJet() {
    if (tabela_) mdb_free_tabledef(T(tabela_));
}

int TabelaJet::coluna(const std::string& nome) const {
    std::string n = minusculas(nome);
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (minusculas(colunas_[i].nome) == n) return static_cast<int>(i);
    return -1;
}

uint64_t TabelaJet::linhasDeclaradas() const { return T(tabela_)->num_rows; }

bool TabelaJet::proxima() {
    MdbTableDef* t = T(tabela_);
    if (mdb_fetch_row(t) != 0) {
        ++lidas_;
        // The row just read is the previous one of the current data page.
        // Its first bytes hold how many columns it has: none at all is what a
        // zeroed block of the page leaves, and libmdb reads it as a row whose
        // every field is NULL.
        MdbHandle* m = t->entry->mdb;
        const int rco = m->fmt->row_count_offset;
        const unsigned linha = t->cur_row - 1;
        const unsigned inicio = mdb_get_int16(m->pg_buf, rco + 2 + 2 * static_cast<int>(linha)) & 0x1fff;
        const unsigned colunas = banco_->versaoJet() == 3 ? mdb_get_byte(m->pg_buf, static_cast<int>(inicio))
                                                          : mdb_get_int16(m->pg_buf, static_cast<int>(inicio));
        // (Fewer columns than the table has is sound: rows written before a
        // column was added keep their old count.)
        if (colunas == 0 && t->num_cols > 0)
            throw Error(mensagemArquivoDanificado(banco_->arquivo(), nome_,
                                                  "linha " + std::to_string(lidas_) +
                                                      " ilegível, sem colunas"));
        return true;
    }
    // libmdb passes over a page it cannot read without a word: only the count
    // the table declares shows that rows are missing.
    const uint64_t declaradas = linhasDeclaradas();
    if (lidas_ != declaradas)
        throw Error(mensagemArquivoDanificado(
            banco_->arquivo(), nome_,
            std::to_string(declaradas) + " linhas declaradas, " + std::to_string(lidas_) +
                " lidas"));
    return false;
}

ValorJet TabelaJet::valor(int i) const {
    MdbTableDef* t = T(tabela_);
    MdbHandle* m = t->entry->mdb;
    auto* c = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
    ValorJet v;
    // A Yes/No value lives in the row's null mask: libmdb leaves the length 0
    // for Yes and 1 for No.
    if (c->col_type == MDB_BOOL) {
        v.tipo = ValorJet::Tipo::Inteiro;
        v.inteiro = c->cur_value_len == 0 ? 1 : 0;
        return v;
    }
    const int len = c->cur_value_len;
    if (len <= 0) return v;  // NULL (an empty text reads the same)
    const int s = c->cur_value_start;
    if (s < 0 || s + len > static_cast<int>(sizeof m->pg_buf)) return v;
    unsigned char* buf = m->pg_buf;
    switch (c->col_type) {
    case MDB_BYTE:
        v.tipo = ValorJet::Tipo::Inteiro;
        v.inteiro = mdb_get_byte(buf, s);
        break;
    case MDB_INT:
        v.tipo = ValorJet::Tipo::Inteiro;
        v.inteiro = static_cast<int16_t>(static_cast<uint16_t>(mdb_get_int16(buf, s)));
        break;
    case MDB_LONGINT:
        v.tipo = ValorJet::Tipo::Inteiro;
        v.inteiro = static_cast<int32_t>(static_cast<uint32_t>(mdb_get_int32(buf, s)));
        break;
    case MDB_DOUBLE:
        v.tipo = ValorJet::Tipo::Real;
        v.real = mdb_get_double(buf, s);
        break;
    case MDB_FLOAT: {
        float f;
        std::memcpy(&f, buf + s, sizeof f);
        v.tipo = ValorJet::Tipo::Real;
        v.real = singleParaDouble(f);
        break;
    }
    case MDB_MONEY: {
        // Eight bytes, little-endian, in ten-thousandths.
        int64_t n;
        std::memcpy(&n, buf + s, sizeof n);
        v.tipo = ValorJet::Tipo::Real;
        v.real = static_cast<double>(n) / 10000.0;
        break;
    }
    case MDB_NUMERIC: {
        // libmdb writes the digits of a Decimal itself, with a point.
        char* txt = mdb_numeric_to_string(m, s, c->col_scale, c->col_prec);
        if (txt) {
            if (auto d = parseNumber(txt)) {
                v.tipo = ValorJet::Tipo::Real;
                v.real = *d;
            }
            g_free(txt);
        }
        break;
    }
    case MDB_DATETIME:
        v.tipo = ValorJet::Tipo::DataHora;
        v.real = diasContinuos(mdb_get_double(buf, s));
        break;
    case MDB_TEXT: {
        std::string out(static_cast<size_t>(len) * 4 + 16, '\0');
        int n = mdb_unicode2ascii(m, reinterpret_cast<char*>(buf + s), len, out.data(),
                                  out.size());
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        v.tipo = ValorJet::Tipo::Texto;
        v.texto = std::move(out);
        break;
    }
    case MDB_MEMO: {
        // Memo text may sit on other pages; libmdb reads them into its second
        // page buffer, leaving the current row's page in place.
        char* txt = mdb_col_to_string(m, buf, s, MDB_MEMO, len);
        if (txt) {
            v.tipo = ValorJet::Tipo::Texto;
            v.texto = txt;
            g_free(txt);
        }
        break;
    }
    default: break;  // binary values are not read
    }
    return v;
}

} // namespace tarvo::import::hidro
