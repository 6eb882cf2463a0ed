/*
 * Checks SQL texts that read measurements in three layers. An SQLite authorizer, installed while
 * the text is compiled, permits SELECT, reads of table medida, and functions except three. After
 * compiling, the statement must be read-only and its tail must hold no further statement. The
 * EXPLAIN program is then scanned so that every b-tree opened is a root page of medida. Only then
 * is the text prepared through db::Database. Orcamento separately bounds the time and heap of
 * whatever runs while it lives.
 */
#include "fitting/leitura.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "common/error.h"
#include "common/inifile.h"

namespace tarvo::fitting {

namespace {

// Only the first refusal reason is kept; later denials leave it alone, so the message names the
// first action refused.
struct Recusa {
    std::string motivo;
};

// SQLite authorizer callback: for SQLITE_READ, a1 is the table name; for SQLITE_FUNCTION, a2 is
// the function name.
int autorizar(void* dados, int acao, const char* a1, const char* a2, const char*, const char*) {
    auto* recusa = static_cast<Recusa*>(dados);
    switch (acao) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // printf() and format() build a string of any width in one call,
        // which no time limit can interrupt.
        for (const char* proibida : {"load_extension", "printf", "format"})
            if (a2 && equalsNoCase(a2, proibida)) {
                if (recusa->motivo.empty())
                    recusa->motivo = std::string("a função ") + proibida + " não é permitida";
                return SQLITE_DENY;
            }
        return SQLITE_OK;
    case SQLITE_READ:
        if (a1 && equalsNoCase(a1, "medida")) return SQLITE_OK;
        if (recusa->motivo.empty())
            recusa->motivo = std::string("a tabela ") + (a1 ? a1 : "?") + " não pode ser lida";
        return SQLITE_DENY;
    default:
        if (recusa->motivo.empty()) recusa->motivo = "só é permitido ler a tabela medida";
        return SQLITE_DENY;
    }
}

// True when the rest of a text holds nothing but blanks and comments.
bool soComentarios(sqlite3* h, const char* resto) {
    while (resto && *resto) {
        sqlite3_stmt* st = nullptr;
        const char* depois = nullptr;
        // Text holding only blanks or comments compiles with SQLITE_OK and a null statement; any
        // real statement leaves `st` set.
        int rc = sqlite3_prepare_v2(h, resto, -1, &st, &depois);
        if (st) {
            sqlite3_finalize(st);
            return false;
        }
        if (rc != SQLITE_OK) return false;
        // A pointer that did not advance ends the loop, so it cannot spin.
        if (depois == resto) break;
        resto = depois;
    }
    return true;
}

// Pages where table medida and its indexes start.
std::vector<int64_t> paginasMedida(sqlite3* h) {
    std::vector<int64_t> out;
    sqlite3_stmt* st = nullptr;
    // Picks the root pages of the table and its indexes by tbl_name, matched case-insensitively.
    if (sqlite3_prepare_v2(h, "select rootpage from sqlite_master where tbl_name = 'Medida' collate nocase",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    return out;
}

// The tables a statement opens, from its program: every b-tree opened for
// reading must belong to table medida of the main database, and nothing may
// be opened for writing. This catches what the authorizer cannot see, such
// as a table named in a subquery without any of its columns being read.
std::string verificarPrograma(sqlite3* h, const std::string& sql, const std::vector<int64_t>& paginas) {
    sqlite3_stmt* st = nullptr;
    const std::string explain = "explain " + sql;
    // EXPLAIN yields one row per VM instruction instead of running the statement.
    if (sqlite3_prepare_v2(h, explain.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return "não foi possível examinar o comando";
    }
    std::string motivo;
    while (motivo.empty() && sqlite3_step(st) == SQLITE_ROW) {
        const auto* op = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string opcode = op ? op : "";
        // EXPLAIN columns are addr, opcode, p1, p2, p3: p2 is the root page opened, and p3 is the
        // database index, 0 for main.
        const int64_t p2 = sqlite3_column_int64(st, 3);
        const int64_t p3 = sqlite3_column_int64(st, 4);
        if (opcode == "OpenRead" || opcode == "ReopenIdx") {
            // A nonzero p3 means another database, such as temp or an attached one; otherwise the
            // page must be one of medida's.
            if (p3 != 0 || std::find(paginas.begin(), paginas.end(), p2) == paginas.end())
                motivo = "só é permitido ler a tabela medida";
        } else if (opcode == "OpenWrite" || opcode == "VOpen" || opcode == "VUpdate") {
            motivo = "só é permitido ler a tabela medida";
        }
    }
    sqlite3_finalize(st);
    return motivo;
}

class GuardaAutorizador {
public:
    // The authorizer stays set only while the guard lives and is removed on every exit, including
    // a throw.
    GuardaAutorizador(sqlite3* h, Recusa* r) : h_(h) { sqlite3_set_authorizer(h_, autorizar, r); }
    ~GuardaAutorizador() { sqlite3_set_authorizer(h_, nullptr, nullptr); }

private:
    sqlite3* h_;
};

} // namespace

db::Statement PrepararLeitura(db::Database& db, const std::string& sql) {
    sqlite3* h = db.handle();
    // Pages are read before the authorizer is installed, because it would deny reading
    // sqlite_master.
    const auto paginas = paginasMedida(h);
    Recusa recusa;
    GuardaAutorizador guarda(h, &recusa);
    const char* resto = nullptr;
    sqlite3_stmt* st = nullptr;
    // Passing the length lets `resto` point just past the first statement.
    int rc = sqlite3_prepare_v2(h, sql.c_str(), static_cast<int>(sql.size()), &st, &resto);
    if (rc != SQLITE_OK) {
        std::string m = sqlite3_errmsg(h);
        if (st) sqlite3_finalize(st);
        // A refusal by the authorizer, whether reported as SQLITE_AUTH or left in recusa, gets the
        // "recusada" message; other compile errors carry SQLite's own message.
        if (rc == SQLITE_AUTH || !recusa.motivo.empty())
            throw Error("Condição de seleção recusada: " +
                            (recusa.motivo.empty() ? std::string("não autorizada") : recusa.motivo) +
                            ".",
                        "Erro");
        throw Error("Condição de seleção inválida: " + m + ".", "Erro");
    }
    // An empty text, or one of comments only, compiles to no statement.
    if (!st) throw Error("Condição de seleção vazia.", "Erro");
    const bool ehLeitura = sqlite3_stmt_readonly(st) != 0;
    sqlite3_finalize(st);
    if (!ehLeitura) throw Error("Condição de seleção recusada: só é permitido ler a tabela medida.", "Erro");
    if (!soComentarios(h, resto))
        throw Error("Condição de seleção recusada: o texto contém mais de um comando SQL.", "Erro");
    // The guard is still alive here and through db.prepare, so both the EXPLAIN and the final
    // prepare also run under the authorizer.
    const std::string motivo = verificarPrograma(h, sql, paginas);
    if (!motivo.empty()) throw Error("Condição de seleção recusada: " + motivo + ".", "Erro");
    try {
        return db.prepare(sql);
    } catch (const db::SqlError& e) {
        throw Error(std::string("Condição de seleção inválida: ") + e.what() + ".", "Erro");
    }
}

Orcamento::Orcamento(db::Database& db, std::chrono::milliseconds limite, int64_t maxBytes)
    : db_(db), prazo_(std::chrono::steady_clock::now() + limite) {
    // An argument of −1 only queries the current hard limit.
    limiteAnterior_ = sqlite3_hard_heap_limit64(-1);
    const int64_t teto = sqlite3_memory_used() + maxBytes;
    // A new ceiling is set only when there is none or when it is tighter: 10 MB in use with the
    // default 64 MiB gives 74 MiB.
    if (limiteAnterior_ <= 0 || teto < limiteAnterior_) sqlite3_hard_heap_limit64(teto);
    // verificar runs every 1000 VM instructions.
    sqlite3_progress_handler(db_.handle(), 1000, &Orcamento::verificar, this);
}

Orcamento::~Orcamento() {
    sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
    // Restores the previous heap limit; the progress handler has already been removed.
    sqlite3_hard_heap_limit64(limiteAnterior_);
}

int Orcamento::verificar(void* self) {
    auto* o = static_cast<Orcamento*>(self);
    // Returning nonzero makes SQLite stop the statement with SQLITE_INTERRUPT; esgotado_ records
    // that this happened.
    if (std::chrono::steady_clock::now() < o->prazo_) return 0;
    o->esgotado_ = true;
    return 1;
}

} // namespace tarvo::fitting
