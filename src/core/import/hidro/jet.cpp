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

} // namespace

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
      colunas_(std::move(o.colunas_)) {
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

bool TabelaJet::proxima() { return mdb_fetch_row(T(tabela_)) != 0; }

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
