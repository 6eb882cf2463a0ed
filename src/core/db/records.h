#pragma once
// Rows of the six local tables and of the shared queries.
#include <cstdint>
#include <optional>
#include <string>

#include "common/date.h"

namespace tarvo::db {

struct Estacao {
    int64_t IdEstacao = 0;         // auto-increment key
    std::optional<double> Rio;     // IdRio of the river, may be empty
    int64_t Codigo = 0;            // unique station code
    std::optional<double> Ordem;   // kept, never used
    std::string Descricao;         // name, at most 30 characters
};

struct Medida {
    double Estacao = 0;            // IdEstacao
    double Numero = 0;             // unique within a station
    std::optional<Date> Data;
    double Cota = 0;               // stage, cm
    double Vazao = 0;              // discharge, m3/s
    std::optional<double> Area;    // wetted area, m2
    std::optional<double> Velocidade; // mean velocity, m/s
    double Ponto_obrigatorio = 0;  // 0 = measurement, else segment of a mandatory point copy
    int64_t Id_medida = 0;         // auto-increment
    std::string descricao;         // station name (filled by qu_medida1 only)
};

struct Ponto {
    double Estacao = 0;
    double X = 0;                  // distance, m
    double Y = 0;                  // elevation on the stage scale, cm
    int64_t IdPonto = 0;           // auto-increment
    std::optional<double> Perfil;  // Hidro profile record it came from
};

struct Rio {
    double IdRio = 0;
    std::string Nome;
};

struct MedidaObr {
    double Numero = 0;
    double Estacao = 0;
    double Cota = 0;
    double Vazao = 0;
    double Peso = 0;
    std::string descricao;         // filled by qu_medida2
};

struct CurvaDefault {
    double Trecho = 0;
    double Cor = 0;
    double Algoritmo = 1;
    double Parm = 0;
};

// One row of the station list query qu_estacao1.
struct EstacaoLista {
    int64_t IdEstacao = 0;
    std::optional<double> Rio;
    int64_t Codigo = 0;
    std::optional<double> Ordem;
    std::string Descricao;
    std::string nome;              // river name, empty when none
    std::optional<double> perfil;
    int64_t total_medida = 0;      // rows in Medida, mandatory point copies included
    int64_t total_secao = 0;       // rows in Ponto
};

// The station summary quDadosEstacaoAtual.
struct DadosEstacaoAtual {
    int64_t idEstacao = 0;
    int64_t codigo = 0;
    std::string descricao;
    double idRio = 0;
    std::string nome_rio;
    int64_t total_medida = 0;
    double min_cota = 0, max_cota = 0, min_vazao = 0, max_vazao = 0;
    std::optional<Date> min_data, max_data;
};

} // namespace tarvo::db
