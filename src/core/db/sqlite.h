#pragma once
// A thin RAII layer over the SQLite C API: one connection, prepared statements
// with bound parameters, and a transaction guard.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo::db {

// Raised when SQLite reports a failure; `code` is the extended result code,
// `file` the database file when known. what() is SQLite's own (English) text:
// what the user sees comes from TextoErroSql / MensagemErroSql.
class SqlError : public std::runtime_error {
public:
    SqlError(int code, const std::string& message, std::string file = {})
        : std::runtime_error(message), code_(code), file_(std::move(file)) {}
    int code() const { return code_; }
    const std::string& file() const { return file_; }
    bool isConstraint() const;

private:
    int code_;
    std::string file_;
};

// The cause of a failure in Portuguese, from its code ("o arquivo está em uso
// por outro programa", "o disco está cheio", ...); SQLite's text in
// parentheses only for the codes without a translation.
std::string TextoErroSql(const SqlError& e);
// A whole message: the operation, the file, the cause, and (when the
// operation ran in one transaction) that nothing was changed.
std::string MensagemErroSql(const SqlError& e, const std::string& operacao, bool nadaAlterado);

// How long a connection waits for another one's lock before giving up.
inline constexpr int kEsperaBloqueioMs = 30000;

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are 1-based, or named (":est").
    Statement& bind(int index, double v);
    Statement& bind(int index, int v) { return bind(index, static_cast<int64_t>(v)); }
    Statement& bind(int index, int64_t v);
    Statement& bind(int index, std::string_view v);
    Statement& bind(int index, const char* v) { return bind(index, std::string_view(v)); }
    Statement& bind(int index, const std::string& v) { return bind(index, std::string_view(v)); }
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<double>& v) {
        return v ? bind(index, *v) : bindNull(index);
    }
    Statement& bind(int index, const std::optional<std::string>& v) {
        return v ? bind(index, std::string_view(*v)) : bindNull(index);
    }
    template <typename T> Statement& bind(const char* name, const T& v) {
        return bind(parameterIndex(name), v);
    }
    int parameterIndex(const char* name) const;

    // Steps once; true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    int columnCount() const;
    std::string columnName(int col) const;
    bool isNull(int col) const;
    double getDouble(int col) const;
    int64_t getInt(int col) const;
    std::string getText(int col) const;
    std::optional<double> getOptDouble(int col) const;
    std::optional<std::string> getOptText(int col) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& o) noexcept;
    Database& operator=(Database&& o) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (and creates when `create`) a database file; ":memory:" for memory.
    static Database open(const std::string& path, bool create);

    bool isOpen() const { return db_ != nullptr; }
    void close();
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql) { return Statement(db_, sql); }
    int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Commits on commit(); rolls back when destroyed uncommitted. A write
// transaction takes the write lock at once (BEGIN IMMEDIATE); a read one
// (BEGIN DEFERRED, only reads inside) sees one consistent state of the file
// and never blocks a writer from starting. Inside another transaction it is
// a savepoint of that one: its commit keeps its changes for the outer one to
// commit or roll back.
class Transaction {
public:
    enum class Kind { Write, Read };
    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    bool done_ = false;
    bool nested_ = false;  // inside another transaction: a savepoint of it
};

} // namespace tarvo::db
