// Typed numbers, codes and measurements of the station and measurement dialogs.
#include <gtest/gtest.h>

#include "entry/digitacao.h"

using namespace tarvo;
using namespace tarvo::entry;

// Both the given separator and a point count as decimal marks, but with '.' as separator a comma
// is refused. Grouping such as 1.234,5, repeated separators, empty text, inf and nan are refused.
// Spaces, a sign, an exponent and a bare leading or trailing separator are accepted.
TEST(Digitacao, NumbersFollowTheGivenSeparatorAndAcceptAPoint) {
    struct Case {
        const char* text;
        char sep;
        std::optional<double> want;
    } cases[] = {
        {"12,5", ',', 12.5},   {"12.5", ',', 12.5},   {" -3,25 ", ',', -3.25},
        {"12.5", '.', 12.5},   {"12,5", '.', {}},     {"1.234,5", ',', {}},
        {"1,2,3", ',', {}},    {"", ',', {}},         {"abc", ',', {}},
        {"inf", '.', {}},      {"nan", '.', {}},      {"1e3", '.', 1000.0},
        {"+7", ',', 7.0},      {"7,", ',', 7.0},      {",5", ',', 0.5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lerNumeroDigitado(c.text, c.sep), c.want);
    }
}

// Codes must be whole numbers in signed 32-bit range, so 2147483647 is accepted and 2147483648
// refused. Surrounding spaces are trimmed.
TEST(Digitacao, StationCodesAreWhole32BitNumbers) {
    EXPECT_EQ(lerCodigoEstacao(" 56110000 "), 56110000);
    EXPECT_EQ(lerCodigoEstacao("2147483647"), 2147483647);
    EXPECT_EQ(lerCodigoEstacao("2147483648"), std::nullopt);
    EXPECT_EQ(lerCodigoEstacao("12,5"), std::nullopt);
    EXPECT_EQ(lerCodigoEstacao(""), std::nullopt);
    EXPECT_EQ(mensagemCodigoInvalido("x1"),
              "O código da estação \"x1\" não é válido: digite um número inteiro.");
}

// The message appears only for a false first argument together with code 0. True, or a non-zero
// code, passes.
TEST(Digitacao, StationDialogNeedsACodeButNoRiver) {
    EXPECT_EQ(conferirEstacao(false, 0), "Deve ser escolhido algum código para a estação!");
    EXPECT_EQ(conferirEstacao(false, 7), "");
    EXPECT_EQ(conferirEstacao(true, 0), "");
}

namespace {
// Fills the typed texts in the order Número, Data, Cota, Vazão, Área, Velocidade. This relies on
// the cm field indices running from 0 to cmTotal-1 in that order.
MedidaDigitada textos(const char* n, const char* d, const char* c, const char* v, const char* a,
                      const char* vel) {
    MedidaDigitada t;
    const char* all[] = {n, d, c, v, a, vel};
    for (int i = 0; i < cmTotal; ++i) t.textos[i] = all[i];
    return t;
}
} // namespace

// An empty Área becomes an absent value. Estacao and Id_medida have no text field and keep the
// values m already had.
TEST(Digitacao, MeasurementReadsAllSixFields) {
    db::Medida m;
    m.Estacao = 9;
    m.Ponto_obrigatorio = 0;
    m.Id_medida = 44;
    auto e = lerMedida(textos("12", "05/03/1998", "150", "23,45", "", " 0,5 "), ',', m);
    ASSERT_FALSE(e) << e->mensagem;
    EXPECT_EQ(m.Numero, 12);
    EXPECT_EQ(m.Data, (Date{1998, 3, 5}));
    EXPECT_EQ(m.Cota, 150);
    EXPECT_EQ(m.Vazao, 23.45);
    EXPECT_FALSE(m.Area);
    EXPECT_EQ(m.Velocidade, 0.5);
    EXPECT_EQ(m.Estacao, 9);
    EXPECT_EQ(m.Id_medida, 44);
}

// Each refusal names the field index and a message. Format and empty-field errors carry the
// caption "Erro", while range errors carry an empty caption. Número and Cota are required, but an
// empty Data is accepted.
TEST(Digitacao, MeasurementRefusesBadFieldsNamingThem) {
    struct Case {
        MedidaDigitada t;
        int campo;
        const char* mensagem;
        const char* caption;
    } cases[] = {
        {textos("", "", "1", "1", "", ""), cmNumero, "Preencha o campo \"Número\".", "Erro"},
        {textos("1,5", "", "1", "1", "", ""), cmNumero,
         "O campo \"Número\" deve conter um número inteiro (digitado \"1,5\").", "Erro"},
        {textos("1", "31/02/2001", "1", "1", "", ""), cmData,
         "A data \"31/02/2001\" do campo \"Data\" não é válida: use o formato dd/mm/aaaa.", "Erro"},
        {textos("1", "2001-02-03", "1", "1", "", ""), cmData,
         "A data \"2001-02-03\" do campo \"Data\" não é válida: use o formato dd/mm/aaaa.", "Erro"},
        {textos("1", "", "", "1", "", ""), cmCota, "Preencha o campo \"Cota\".", "Erro"},
        {textos("1", "", "1", "x", "", ""), cmVazao,
         "O valor \"x\" do campo \"Vazão\" não é um número válido.", "Erro"},
        {textos("1", "", "1", "1", "99999999,91", ""), cmArea, "Valor acima do máximo", ""},
        {textos("1", "", "1", "1", "", "1e9"), cmVelocidade, "Valor acima do máximo", ""},
        {textos("1", "", "-100000000", "1", "", ""), cmCota, "Valor abaixo do mínimo", ""},
    };
    for (auto& c : cases) {
        db::Medida m;
        m.Numero = 77;
        auto e = lerMedida(c.t, ',', m);
        ASSERT_TRUE(e) << c.mensagem;
        EXPECT_EQ(e->campo, c.campo);
        EXPECT_EQ(e->mensagem, c.mensagem);
        EXPECT_EQ(e->caption, c.caption);
        EXPECT_EQ(m.Numero, 77) << "nothing changes on a refusal";
    }
    db::Medida m;
    // 99999999,9 is accepted where 99999999,91 was refused, so the upper bound lies between the
    // two.
    EXPECT_FALSE(lerMedida(textos("1", "", "1", "99999999,9", "", ""), ',', m));
}

// Discharge is shown with two decimals (10 as "10,00"), other values with the digits they need,
// and an absent value as empty text. Reading these texts back gives the same row.
TEST(Digitacao, ShownTextsReadBackToTheStoredRow) {
    db::Medida m;
    m.Numero = 3;
    m.Data = Date{2020, 1, 9};
    m.Cota = 123.5; // a fractional stage is shown whole, not rounded away
    m.Vazao = 10;
    m.Area = 0.125;
    auto t = textosMedida(m, ',');
    EXPECT_EQ(t.textos[cmNumero], "3");
    EXPECT_EQ(t.textos[cmData], "09/01/2020");
    EXPECT_EQ(t.textos[cmCota], "123,5");
    EXPECT_EQ(t.textos[cmVazao], "10,00");
    EXPECT_EQ(t.textos[cmArea], "0,125");
    EXPECT_EQ(t.textos[cmVelocidade], "");
    db::Medida back;
    ASSERT_FALSE(lerMedida(t, ',', back));
    EXPECT_EQ(back.Cota, m.Cota);
    EXPECT_EQ(back.Area, m.Area);
    EXPECT_EQ(back.Data, m.Data);
    EXPECT_FALSE(back.Velocidade);
}
