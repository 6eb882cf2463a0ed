#include "db/schema.h"

#include <string>

namespace tarvo::db {

const char* const kTableNames[6] = {"Estacao", "Medida", "Ponto", "Rio", "Medida_obr",
                                    "curva_default"};

// Dates are ISO text; floats are REAL; keys follow the station tables:
// a unique station code, a unique (station, number) per measurement.
// Foreign keys are deliberately not declared: deleting a station removes
// its points and measurements explicitly and leaves Medida_obr alone.
static const char* kSchema = R"SQL(
CREATE TABLE Estacao (
  IdEstacao INTEGER PRIMARY KEY AUTOINCREMENT,
  Rio REAL,
  Codigo INTEGER NOT NULL,
  Ordem REAL,
  Descricao TEXT
);
CREATE UNIQUE INDEX in_codigo ON Estacao(Codigo);
CREATE TABLE Medida (
  Estacao REAL,
  Numero REAL,
  Data TEXT,
  Cota REAL,
  Vazao REAL,
  Area REAL,
  Velocidade REAL,
  Ponto_obrigatorio REAL,
  Id_medida INTEGER PRIMARY KEY AUTOINCREMENT
);
CREATE UNIQUE INDEX medida_estacao_numero ON Medida(Estacao, Numero);
CREATE TABLE Ponto (
  Estacao REAL,
  X REAL,
  Y REAL,
  IdPonto INTEGER PRIMARY KEY AUTOINCREMENT,
  Perfil REAL
);
CREATE INDEX ponto_estacao ON Ponto(Estacao);
CREATE TABLE Rio (
  IdRio REAL PRIMARY KEY,
  Nome TEXT COLLATE NOCASE
);
CREATE INDEX in_nome ON Rio(Nome COLLATE NOCASE);
CREATE TABLE Medida_obr (
  Numero REAL,
  Estacao REAL,
  Cota REAL,
  Vazao REAL,
  Peso REAL
);
CREATE TABLE curva_default (
  Trecho REAL PRIMARY KEY,
  Cor REAL,
  Algoritmo REAL,
  Parm REAL
);
)SQL";

// Tables added later: created when missing whenever a database is opened.
// Curva_oficial keeps the agency's official rating-curve segments of a station
// exactly as downloaded: level (1 bruto, 2 consistido), validity period (ISO
// dates, both days included), stage range in cm, curve number ("02/03"),
// curve type (1 equation, 2 table), equation type (1 power Q = A (H - H0)^N,
// 2 linear, 3 parabolic, 4 cubic in A0..A3; H and H0 in m) and, for a table,
// the stage step in cm and the discharges as text.
static const char* kSchemaAcrescimos = R"SQL(
CREATE TABLE IF NOT EXISTS Curva_oficial (
  IdCurvaOficial INTEGER PRIMARY KEY AUTOINCREMENT,
  Estacao REAL,
  Nivel INTEGER,
  Inicio TEXT,
  Fim TEXT,
  CotaMin REAL,
  CotaMax REAL,
  NumeroCurva TEXT,
  TipoCurva INTEGER,
  TipoEquacao INTEGER,
  A REAL, H0 REAL, N REAL,
  A0 REAL, A1 REAL, A2 REAL, A3 REAL,
  PassoCota REAL,
  Tabela TEXT
);
CREATE INDEX IF NOT EXISTS curva_oficial_estacao ON Curva_oficial(Estacao, Nivel);
)SQL";

void createSchema(Database& db) {
    Transaction t(db);
    db.exec(kSchema);
    db.exec(kSchemaAcrescimos);
    t.commit();
}

void updateSchema(Database& db) { db.exec(kSchemaAcrescimos); }

bool hasSchema(Database& db) {
    auto st = db.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                         "('Estacao','Medida','Ponto','Rio','Medida_obr','curva_default')");
    st.step();
    return st.getInt(0) == 6;
}

} // namespace tarvo::db
