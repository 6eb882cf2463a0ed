#pragma once
// Read-only statements over the measurement table. Segment conditions are SQL
// texts that may come from a file; they are prepared under an authorizer that
// lets them read table medida and nothing else, and a text holding more than
// one statement is refused.
#include <chrono>
#include <string>

#include "db/sqlite.h"

namespace tarvo::fitting {

// Prepares one SELECT that may read only table medida (and call SQL
// functions but load_extension, printf and format). Raises a tarvo::Error with a Portuguese message when the text
// holds a second statement, would write or read anything else, or does not
// compile.
db::Statement PrepararLeitura(db::Database& db, const std::string& sql);

// While alive, bounds the work of the statements of a connection: past the
// time limit a statement stops with SQLITE_INTERRUPT, and SQLite may not hold
// more than `maxBytes` above what it held when the budget began (a statement
// that wants more fails with SQLITE_NOMEM; SQLite's own limit on text length
// is no help here, as printf() cuts its result at it without an error).
// Conditions read from a file are checked under one, so a condition that
// would run for hours (a join of medida with itself six times, a string of a
// gigabyte) is refused instead.
class Orcamento {
public:
    Orcamento(db::Database& db, std::chrono::milliseconds limite, int64_t maxBytes = 64 << 20);
    ~Orcamento();
    Orcamento(const Orcamento&) = delete;
    Orcamento& operator=(const Orcamento&) = delete;
    // True once a statement was stopped for time.
    bool Esgotado() const { return esgotado_; }

private:
    static int verificar(void* self);
    db::Database& db_;
    std::chrono::steady_clock::time_point prazo_;
    int64_t limiteAnterior_;
    bool esgotado_ = false;
};

} // namespace tarvo::fitting
