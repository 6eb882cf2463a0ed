/*
 * Wraps the SQLite C API so that errors come back as exceptions. Database owns one connection,
 * opened with extended result codes and a busy timeout. Statement owns one prepared statement and
 * keeps the raw connection pointer for its error messages. Transaction brackets work in
 * BEGIN/COMMIT, or in a savepoint when the connection already has a transaction open. Each failure
 * is thrown as an SqlError that carries the extended code and, when known, the file name.
 * TextoErroSql and MensagemErroSql turn that error into the Portuguese text the user reads.
 */
#include "db/sqlite.h"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace tarvo::db {

namespace {
// Gives an empty string when there is no handle or when SQLite reports no file name for the main
// database.
std::string fileOf(sqlite3* db) {
    const char* f = db ? sqlite3_db_filename(db, "main") : nullptr;
    return f ? f : "";
}

// With a connection, both the text and the extended code come from that connection's last error.
// Without one, only the generic text for rc is available.
[[noreturn]] void fail(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqlError(db ? sqlite3_extended_errcode(db) : rc, msg, fileOf(db));
}
} // namespace

// Masks the extended code down to its primary code, so every constraint variant counts. For
// example, SQLITE_CONSTRAINT_UNIQUE (2067) & 0xff gives 19, which is SQLITE_CONSTRAINT.
bool SqlError::isConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }

std::string TextoErroSql(const SqlError& e) {
    // Switches on the primary code, so extended codes such as an SQLITE_IOERR subtype fall into
    // their primary case.
    switch (e.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        // Gives the wait in whole seconds, so the default of 30000 ms reads "30 segundos".
        return "o arquivo está em uso por outro programa (bloqueado por mais de " +
               std::to_string(kEsperaBloqueioMs / 1000) + " segundos)";
    case SQLITE_FULL: return "o disco está cheio";
    case SQLITE_IOERR: return "erro de leitura ou gravação no disco";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "o arquivo está danificado ou não é um banco de dados do Curva Tarvo";
    case SQLITE_TOOBIG: return "um texto ou valor é grande demais";
    case SQLITE_READONLY: return "o arquivo não pode ser gravado (somente leitura)";
    case SQLITE_CONSTRAINT: return "um registro viola uma restrição do banco de dados";
    case SQLITE_CANTOPEN: return "não foi possível abrir o arquivo";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "permissão negada";
    case SQLITE_NOMEM: return "falta memória";
    case SQLITE_INTERRUPT: return "a operação foi interrompida";
    default: return std::string("erro do banco de dados (") + e.what() + ")";
    }
}

// Example: operacao "Excluir a estação", file "dados.db", a full disk and nadaAlterado true give:
// Excluir a estação, arquivo "dados.db": o disco está cheio. Nenhum dado foi alterado. When the
// error carries no file name, the file part is left out.
std::string MensagemErroSql(const SqlError& e, const std::string& operacao, bool nadaAlterado) {
    std::string m = operacao;
    if (!e.file().empty()) m += ", arquivo \"" + e.file() + "\"";
    m += ": " + TextoErroSql(e) + ".";
    if (nadaAlterado) m += " Nenhum dado foi alterado.";
    return m;
}

// A closed Database hands in a null handle; this is refused at once instead of being passed to
// SQLite. The explicit length lets sql be a view that is not null-terminated. Only the first
// statement in the text is compiled.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (!db) throw SqlError(SQLITE_MISUSE, "banco de dados não está aberto");
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
}

// sqlite3_finalize accepts a null pointer, so default-constructed and moved-from statements are
// destroyed harmlessly.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), stmt_(std::exchange(o.stmt_, nullptr)) {}

// Finalizes its own statement before taking the other's, so the old one is not leaked. The source
// is left empty.
Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(o.db_, nullptr);
        stmt_ = std::exchange(o.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::bind(int index, double v) {
    if (int rc = sqlite3_bind_double(stmt_, index, v); rc != SQLITE_OK) fail(db_, rc);
    return *this;
}
Statement& Statement::bind(int index, int64_t v) {
    if (int rc = sqlite3_bind_int64(stmt_, index, v); rc != SQLITE_OK) fail(db_, rc);
    return *this;
}
// SQLITE_TRANSIENT makes SQLite copy the text, so the view may refer to a temporary that dies
// before step().
Statement& Statement::bind(int index, std::string_view v) {
    if (int rc = sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                   SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        fail(db_, rc);
    return *this;
}
Statement& Statement::bindNull(int index) {
    if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail(db_, rc);
    return *this;
}

// sqlite3_bind_parameter_index returns 0 for an unknown name, and that becomes an exception. The
// name must include its prefix, as in ":est".
int Statement::parameterIndex(const char* name) const {
    int i = sqlite3_bind_parameter_index(stmt_, name);
    if (i == 0) throw SqlError(SQLITE_RANGE, std::string("parâmetro desconhecido: ") + name);
    return i;
}

// On an error the statement is reset before throwing, so it can be stepped again later. fail never
// returns, so no return value is needed after it.
bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(stmt_);
    fail(db_, rc);
}

// Steps to the end and discards any rows. An error throws from step().
void Statement::run() {
    while (step()) {
    }
}

// Clears the bindings as well as resetting, so a reused statement does not silently keep the
// previous values; unbound parameters read as NULL.
void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
std::string Statement::columnName(int col) const { return sqlite3_column_name(stmt_, col); }
bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
double Statement::getDouble(int col) const { return sqlite3_column_double(stmt_, col); }
int64_t Statement::getInt(int col) const { return sqlite3_column_int64(stmt_, col); }
// sqlite3_column_text gives null for a NULL column, which becomes "". The byte count, read after
// the text, keeps any embedded zero bytes.
std::string Statement::getText(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}
// Keeps NULL apart from 0 or "", which getDouble and getText return for a NULL column.
std::optional<double> Statement::getOptDouble(int col) const {
    if (isNull(col)) return std::nullopt;
    return getDouble(col);
}
std::optional<std::string> Statement::getOptText(int col) const {
    if (isNull(col)) return std::nullopt;
    return getText(col);
}

Database::~Database() { close(); }
Database::Database(Database&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
// Closes the connection currently held before adopting the other one; the source is left empty.
Database& Database::operator=(Database&& o) noexcept {
    if (this != &o) {
        close();
        db_ = std::exchange(o.db_, nullptr);
    }
    return *this;
}

// Without create, a missing file fails. sqlite3_open_v2 may hand back a handle even when it fails,
// so the message is taken from that handle and the handle is closed before throwing.
Database Database::open(const std::string& path, bool create) {
    Database d;
    int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &d.db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = d.db_ ? sqlite3_errmsg(d.db_) : sqlite3_errstr(rc);
        d.close();
        throw SqlError(rc, msg, path);
    }
    sqlite3_extended_result_codes(d.db_, 1);
    sqlite3_busy_timeout(d.db_, kEsperaBloqueioMs);
    return d;
}

// Nulls the handle after closing, so a second close(), or the destructor after close(), does
// nothing.
void Database::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Copies the text because sqlite3_exec needs a null-terminated string. Unlike prepare, it runs
// every statement in the text, as kSchema needs. The error text SQLite allocates is freed before
// the throw.
void Database::exec(std::string_view sql) {
    std::string s(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, s.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw SqlError(sqlite3_extended_errcode(db_), msg, fileOf(db_));
    }
}

int64_t Database::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }

// sqlite3_get_autocommit is 0 while a transaction is open, and then this guard becomes a savepoint
// and kind is ignored. Every level uses the same savepoint name; ROLLBACK TO and RELEASE act on
// the most recent one, so nested guards must end innermost first.
Transaction::Transaction(Database& db, Kind kind) : db_(db) {
    nested_ = sqlite3_get_autocommit(db_.handle()) == 0;
    if (nested_)
        db_.exec("SAVEPOINT tarvo_aninhada");
    else
        db_.exec(kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
}
// Errors are swallowed because the destructor may run while an exception unwinds. ROLLBACK TO
// undoes the savepoint's changes but leaves the savepoint open, hence the RELEASE that follows.
Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.exec(nested_ ? "ROLLBACK TO tarvo_aninhada; RELEASE tarvo_aninhada" : "ROLLBACK");
        } catch (...) {
        }
    }
}
// If the statement throws, done_ stays false and the destructor rolls back.
void Transaction::commit() {
    db_.exec(nested_ ? "RELEASE tarvo_aninhada" : "COMMIT");
    done_ = true;
}

} // namespace tarvo::db
