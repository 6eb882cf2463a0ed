#pragma once
// Read-only access to an MS Access (Jet 3 or Jet 4) database file through
// libmdb. Values are decoded from their stored bytes, never through libmdb's
// text conversion, so what is read does not depend on the process locale:
// integers and doubles come out bit for bit, dates as the stored day count,
// text as UTF-8.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/date.h"

namespace tarvo::import::hidro {

// What a column holds, as far as the readers care.
enum class TipoJet {
    Booleano,  // Yes/No: 1 or 0, never NULL
    Inteiro,   // Byte, Integer, Long Integer
    Real,      // Single, Double, Currency, Decimal
    DataHora,  // Date/Time
    Texto,     // Text and Memo
    Outro      // OLE object, binary, replication id...: read as NULL
};

const char* nomeTipo(TipoJet t);

struct ValorJet {
    enum class Tipo { Nulo, Inteiro, Real, Texto, DataHora } tipo = Tipo::Nulo;
    int64_t inteiro = 0;
    double real = 0;    // Real, and DataHora as a continuous day count (see below)
    std::string texto;  // UTF-8

    bool nulo() const { return tipo == Tipo::Nulo; }
};

// Access stores a date and time as days since 1899-12-30 whose whole part is
// the day and whose fraction is the time of day, both with the sign of the
// value: -1.25 is 1899-12-29 06:00. This turns it into a count that grows
// with time (-1.25 gives -0.75), so that dates order as numbers.
double diasContinuos(double armazenado);
// The calendar date of a continuous day count (the time of day is dropped).
Date dataDosDias(double continuos);
// Seconds after midnight of a continuous day count, rounded to the second.
int segundosDoDia(double continuos);

struct ColunaJet {
    std::string nome;
    TipoJet tipo = TipoJet::Outro;
    int tipoMdb = 0;  // libmdb's column type code
};

class BancoJet;

// "O arquivo "<arquivo>" está danificado (tabela <tabela>: <detalhe>)." and
// that nothing was imported.
std::string mensagemArquivoDanificado(const std::string& arquivo, const std::string& tabela,
                                      const std::string& detalhe);

// One table, read row by row from the start.
class TabelaJet {
public:
    ~TabelaJet();
    TabelaJet(TabelaJet&&) noexcept;
    TabelaJet& operator=(TabelaJet&&) = delete;
    TabelaJet(const TabelaJet&) = delete;

    const std::string& nome() const { return nome_; }
    const std::vector<ColunaJet>& colunas() const { return colunas_; }
    // Index of a column by name, without regard to case; -1 when absent.
    int coluna(const std::string& nome) const;
    // Number of rows the table definition declares (deleted rows excluded).
    uint64_t linhasDeclaradas() const;

    // Moves to the next row; false after the last. Throws tarvo::Error (see
    // mensagemArquivoDanificado) when the rows read at the end are not as
    // many as the table declares (a damaged page was passed over), or when a
    // row has no columns at all (a zeroed block, which libmdb reads as a row
    // of NULLs).
    bool proxima();
    // Value of a column of the current row.
    ValorJet valor(int coluna) const;

private:
    friend class BancoJet;
    TabelaJet(BancoJet& banco, void* tabela, std::string nome);
    BancoJet* banco_;
    void* tabela_;  // MdbTableDef
    std::string nome_;
    std::vector<ColunaJet> colunas_;
    uint64_t lidas_ = 0;
};

class BancoJet {
public:
    // Opens a file read-only. Throws tarvo::Error with a Portuguese message
    // naming the file when it cannot be read, is not a Jet database or its
    // catalog is damaged.
    explicit BancoJet(const std::string& arquivo);
    ~BancoJet();
    BancoJet(const BancoJet&) = delete;
    BancoJet& operator=(const BancoJet&) = delete;

    const std::string& arquivo() const { return arquivo_; }
    // 3 for Access 97 files, 4 for Access 2000 to 2003.
    int versaoJet() const { return versao_; }
    // The user tables, in catalog order.
    std::vector<std::string> tabelas() const;
    // Whether a user table exists, without regard to case.
    bool temTabela(const std::string& nome) const;
    // Opens a user table by name, without regard to case; throws tarvo::Error
    // naming the table when the file has none of that name, or when its
    // definition or its list of data pages is damaged (before libmdb, which
    // trusts them, walks the table).
    TabelaJet tabela(const std::string& nome);

private:
    friend class TabelaJet;
    std::string arquivo_;
    int versao_ = 0;
    void* mdb_ = nullptr;  // MdbHandle
};

} // namespace tarvo::import::hidro
