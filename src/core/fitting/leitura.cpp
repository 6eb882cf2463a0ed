#include "fitting/leitura.h"

#include <sqlite3.h>

#include <cctype>

#include "common/error.h"
#include "common/inifile.h"

namespace tarvo::fitting {

namespace {

struct Recusa {
    std::string motivo;
};

int autorizar(void* dados, int acao, const char* a1, const char* a2, const char*, const char*) {
    auto* recusa = static_cast<Recusa*>(dados);
    switch (acao) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ:
        if (a1 && equalsNoCase(a1, "medida")) return SQLITE_OK;
        if (recusa->motivo.empty())
            recusa->motivo = std::string("a tabela ") + (a1 ? a1 : "?") + " não pode ser lida";
        return SQLITE_DENY;
    default:
        if (recusa->motivo.empty()) {
            recusa->motivo = "só é permitido ler a tabela medida";
            (void)a2;
        }
        return SQLITE_DENY;
    }
}

// True when the rest of a text holds nothing but blanks and comments.
bool soComentarios(sqlite3* h, const char* resto) {
    while (resto && *resto) {
        sqlite3_stmt* st = nullptr;
        const char* depois = nullptr;
        int rc = sqlite3_prepare_v2(h, resto, -1, &st, &depois);
        if (st) {
            sqlite3_finalize(st);
            return false;
        }
        if (rc != SQLITE_OK) return false;
        if (depois == resto) break;
        resto = depois;
    }
    return true;
}

class GuardaAutorizador {
public:
    GuardaAutorizador(sqlite3* h, Recusa* r) : h_(h) { sqlite3_set_authorizer(h_, autorizar, r); }
    ~GuardaAutorizador() { sqlite3_set_authorizer(h_, nullptr, nullptr); }

private:
    sqlite3* h_;
};

} // namespace

db::Statement PrepararLeitura(db::Database& db, const std::string& sql) {
    sqlite3* h = db.handle();
    Recusa recusa;
    GuardaAutorizador guarda(h, &recusa);
    const char* resto = nullptr;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, sql.c_str(), static_cast<int>(sql.size()), &st, &resto);
    if (rc != SQLITE_OK) {
        std::string m = sqlite3_errmsg(h);
        if (st) sqlite3_finalize(st);
        if (rc == SQLITE_AUTH || !recusa.motivo.empty())
            throw Error("Condição de seleção recusada: " +
                            (recusa.motivo.empty() ? std::string("não autorizada") : recusa.motivo) +
                            ".",
                        "Erro");
        throw Error("Condição de seleção inválida: " + m + ".", "Erro");
    }
    if (!st) throw Error("Condição de seleção vazia.", "Erro");
    const bool ehLeitura = sqlite3_stmt_readonly(st) != 0;
    sqlite3_finalize(st);
    if (!ehLeitura) throw Error("Condição de seleção recusada: só é permitido ler a tabela medida.", "Erro");
    if (!soComentarios(h, resto))
        throw Error("Condição de seleção recusada: o texto contém mais de um comando SQL.", "Erro");
    try {
        return db.prepare(sql);
    } catch (const db::SqlError& e) {
        throw Error(std::string("Condição de seleção inválida: ") + e.what() + ".", "Erro");
    }
}

} // namespace tarvo::fitting
