#pragma once
// The main data module: the one connection to the data directory's database,
// the shared queries over the six tables and the rules that turn a duplicate
// key into a Portuguese message.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "db/records.h"
#include "db/sqlite.h"

namespace tarvo::db {

// A row could not be posted because its key exists already. The message and
// caption are what the user sees; the operation that posted stops silently
// after showing it.
class PostError : public Error {
public:
    enum class Table { Estacao, Rio, CurvaDefault, Medida };
    PostError(Table t, const std::string& message, const std::string& caption)
        : Error(message, caption), table_(t) {}
    Table table() const { return table_; }

private:
    Table table_;
};

// The message a duplicate key of each table gives.
PostError keyViolation(PostError::Table t);

// "Potencial (QELM), h0=N" for the power law (N rounded half to even),
// "Polinomial, grau P" otherwise.
std::string descricao_algoritmo(double algoritmo, double parm);

// Checks the defaults typed for a segment: an algorithm must be chosen
// (1 power law, 2 polynomial; 0 none) and a polynomial degree lies in 1..8.
// Returns the Portuguese message of the first problem, empty when valid.
std::string validarCurvaDefault(int algoritmo, double parm);

// Cuts a UTF-8 text to at most n characters (text fields keep 30).
std::string cutText(const std::string& s, size_t n);

class TDM {
public:
    static constexpr const char* kFileName = "tarvo.sqlite";

    TDM() = default;
    // Opens the database of a data directory. A directory without the file gets
    // an empty database; a file that is not a valid database raises an Error
    // and nothing is changed.
    void open(const std::filesystem::path& dataDir);
    void close();
    bool isOpen() const { return db_.isOpen(); }
    const std::filesystem::path& dataDir() const { return dir_; }
    Database& db();

    // ---- shared queries
    std::vector<EstacaoLista> qu_estacao1();
    // The section's points in distance order, equal distances in entry order.
    std::vector<Ponto> qu_ponto1(int64_t est);
    std::vector<Medida> qu_medida1(int64_t est);
    std::vector<MedidaObr> qu_medida2(int64_t est);
    std::vector<Rio> qu_rio1();
    std::optional<DadosEstacaoAtual> quDadosEstacaoAtual(int64_t estacao);
    void qu_DeletePonto(int64_t est);
    void qu_DeleteMedida(int64_t est);

    // ---- Estacao
    std::optional<Estacao> estacaoPorId(int64_t id);
    std::optional<Estacao> estacaoPorCodigo(int64_t codigo);
    int64_t insertEstacao(const Estacao& e);   // returns the new IdEstacao
    void updateEstacao(const Estacao& e);
    // Removes the station, its cross-section points, its measurements and its
    // official curves in one transaction (Medida_obr rows stay).
    void deleteEstacao(int64_t id);

    // ---- Medida
    std::optional<Medida> medidaPorId(int64_t idMedida);
    int64_t insertMedida(const Medida& m);
    void updateMedida(const Medida& m);
    void deleteMedida(int64_t idMedida);

    // ---- Ponto
    int64_t insertPonto(const Ponto& p);
    void updatePonto(const Ponto& p);
    void deletePonto(int64_t idPonto);

    // ---- Rio
    std::optional<Rio> rioPorId(double idRio);
    void insertRio(const Rio& r);
    void updateRio(const Rio& r);

    // ---- Medida_obr
    void insertMedidaObr(const MedidaObr& m);

    // ---- curva_default (kept in Trecho order)
    std::vector<CurvaDefault> curvasDefault();
    std::optional<CurvaDefault> curvaDefault(double trecho);
    void insertCurvaDefault(const CurvaDefault& c);
    void updateCurvaDefault(const CurvaDefault& c, double trechoAntigo);
    void deleteCurvaDefault(double trecho);
    // Inserts the defaults of a segment, or updates its row when it has one.
    void salvarCurvaDefault(const CurvaDefault& c);

private:
    template <typename F> auto posting(PostError::Table t, F&& f) -> decltype(f());

    std::filesystem::path dir_;
    Database db_;
};

// Reads a Medida row from a statement whose columns are, in order,
// Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio, Id_medida.
Medida readMedida(const Statement& st, int firstColumn = 0);
// The column list matching readMedida.
extern const char* const kMedidaColumns;

} // namespace tarvo::db
