// The readers of the three import files: what they take from the bytes, and
// the message of every kind of bad input (file, line or record, field).
#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <sstream>

#include "common/error.h"
#include "import/cop.h"
#include "import/rsm.h"
#include "import/sec.h"
#include "rsmfixture.h"

using namespace tarvo;
using namespace tarvo::import;

namespace {

// Two-digit years read against 2020 unless said otherwise.
ArquivoCOP cop(const std::string& text, int anoReferencia = 2020) {
    std::istringstream in(text);
    return lerCOP(in, "teste.cop", anoReferencia);
}
ArquivoSEC sec(const std::string& text) {
    std::istringstream in(text);
    return lerSEC(in, "teste.sec");
}
ArquivoRSM rsm(const std::string& bytes) {
    std::istringstream in(bytes);
    return lerRSM(in, "teste.rsm");
}

// Runs f and returns the text of the Error it throws. When f returns normally it returns "(nenhum
// erro)", which contains none of the expected fragments, so the EXPECT_NE that follows fails and
// prints it. Exceptions of other types are not caught here and leave the test through gtest.
template <typename F> std::string erroDe(F f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

} // namespace

// ------------------------------------------------------------------ .cop

TEST(LeitorCOP, CenturyOfTwoDigitYearsFollowsTheReferenceYear) {
    // Each case is a date field, the reference year passed to lerCOP, and the year the field must
    // become.
    struct Case {
        const char* data;
        int referencia;
        int year;
    } cases[] = {
        {"01/06/00", 2020, 2000}, {"01/06/09", 2020, 2009}, {"01/06/20", 2020, 2020},
        {"01/06/21", 2020, 1921}, {"01/06/99", 2020, 1999},
        // gaugings of 2021 and 2022 read in 2026 are not from the 1920s
        {"01/06/21", 2026, 2021}, {"01/06/22", 2026, 2022}, {"01/06/26", 2026, 2026},
        {"01/06/27", 2026, 1927}, {"01/06/00", 2099, 2000}, {"01/06/99", 2099, 2099},
        // four digits stay as written
        {"01/06/1997", 2026, 1997}, {"01/06/2024", 2020, 2024}, {"01/06/1921", 2026, 1921},
    };
    // The cases pin the rule: a two-digit year up to the reference's last two digits stays in its
    // century, and a larger one goes back a century. With reference 2020, "21" gives 1921; with
    // 2026, 21 ≤ 26 gives 2021. With 2099, "00" still gives 2000 because 0 ≤ 99.
    for (auto& c : cases) {
        auto a = cop(std::string("1\n") + c.data + " 1 100 10 1 10\n", c.referencia);
        ASSERT_EQ(a.medicoes.size(), 1u) << c.data;
        EXPECT_EQ(a.medicoes[0].data, (Date{c.year, 6, 1})) << c.data << " " << c.referencia;
    }
    // Without a reference the current year decides.
    const int atual = anoAtual();
    // Guards against anoAtual returning a clearly wrong year, which would make the check below
    // meaningless.
    EXPECT_GE(atual, 2024);
    // Builds the two digits separately so a year such as 2005 gives "05" rather than "5": 2005 %
    // 100 / 10 is 0 and 2005 % 10 is 5.
    std::istringstream in("1\n01/06/" + std::to_string(atual % 100 / 10) +
                          std::to_string(atual % 10) + " 1 100 10 1 10\n");
    // With no third argument, lerCOP uses the current year as the reference, so the current year's
    // own two digits map to it.
    EXPECT_EQ(lerCOP(in, "x.cop").medicoes.at(0).data.year, atual);
}

TEST(LeitorCOP, FourDigitYearKeepsEveryFieldInPlace) {
    auto a = cop("7\n15/03/1997 12 135 48.30 0.62 77.90\n15/03/97\t13 140 50 0.7 80\n");
    ASSERT_EQ(a.medicoes.size(), 2u);
    auto& m = a.medicoes[0];
    EXPECT_EQ(m.data, (Date{1997, 3, 15}));
    EXPECT_EQ(m.numero, 12);
    EXPECT_DOUBLE_EQ(m.cota, 135);
    EXPECT_DOUBLE_EQ(m.vazao, 48.30);
    EXPECT_DOUBLE_EQ(m.velocidade, 0.62);
    EXPECT_DOUBLE_EQ(m.area, 77.90);
    // The second line is tab-separated and uses "97". Under reference 2020, 97 > 20 gives 1997,
    // the same date as the four-digit line.
    EXPECT_EQ(a.medicoes[1].data, (Date{1997, 3, 15}));
    EXPECT_EQ(a.medicoes[1].numero, 13);
}

TEST(LeitorCOP, ReadsMeasurementsInFileOrder) {
    // Code line with trailing text, CR LF line ends, an empty line inside and
    // blank lines at the end, signs, exponents, a point-only fraction, text
    // after the area, and character 26 ending the file before some garbage.
    std::string text =
        "  58110002  RIO PARAIBA DO SUL\r\n"
        "15/03/98 12 135 48.30 0.62 77.90\r\n"
        "\r\n"
        "   \t\r\n"
        "16/04/20\t13\t-1.5E2 +3 .5 7. observação\r\n"
        "01/01/21 -7 0 1e-3 2.5e+1 0\r\n"
        "\r\n  \r\n"
        "\x1a"
        "02/02/02 99 x y z w\r\n";
    auto a = cop(text);
    EXPECT_EQ(a.codigo, 58110002);
    ASSERT_EQ(a.medicoes.size(), 3u);
    auto& m = a.medicoes;
    EXPECT_EQ(m[0].linha, 2);
    EXPECT_EQ(m[0].data, (Date{1998, 3, 15}));
    EXPECT_EQ(m[0].numero, 12);
    EXPECT_DOUBLE_EQ(m[0].cota, 135);
    EXPECT_DOUBLE_EQ(m[0].vazao, 48.30);
    EXPECT_DOUBLE_EQ(m[0].velocidade, 0.62);
    EXPECT_DOUBLE_EQ(m[0].area, 77.90);
    EXPECT_EQ(m[1].linha, 5);
    EXPECT_EQ(m[1].data, (Date{2020, 4, 16}));
    // "-1.5E2" is -150, and ".5" and "7." both parse as plain decimals.
    EXPECT_DOUBLE_EQ(m[1].cota, -150);
    EXPECT_DOUBLE_EQ(m[1].vazao, 3);
    EXPECT_DOUBLE_EQ(m[1].velocidade, 0.5);
    EXPECT_DOUBLE_EQ(m[1].area, 7);
    EXPECT_EQ(m[2].numero, -7);
    // "21" against the default reference 2020 falls in the previous century.
    EXPECT_EQ(m[2].data, (Date{1921, 1, 1}));
    EXPECT_DOUBLE_EQ(m[2].vazao, 0.001);
    EXPECT_DOUBLE_EQ(m[2].velocidade, 25);
    // Progress offsets grow and the size stops at the end-of-file mark.
    EXPECT_LT(m[0].fim, m[1].fim);
    EXPECT_LE(m[2].fim, a.tamanho);
    // tamanho stops at the byte-26 mark, so the malformed "02/02/02 99 x y z w" line after it is
    // never parsed and raises no error.
    EXPECT_EQ(a.tamanho, text.find('\x1a'));
}

TEST(LeitorCOP, ALineShortOfAFieldIsRefusedNotCompletedFromTheNext) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // the last line cut short: no discharge, area or velocity read as 0
        {"7\n15/03/98 12 135 48.3 0.62 77.9\n08/09/95 1 96",
         "Arquivo \"teste.cop\", linha 3, campo vazão: falta o valor"},
        {"7\n08/09/95 1 96\r\n", "linha 2, campo vazão: falta o valor"},
        // a record spread over lines is not taken together
        {"7\n15/03/98 12\n  135 48.3\n0.62 77.9\n",
         "linha 2, campo cota: falta o valor"},
        {"7\n15/03/98 12 135 48.3 0.62\n16/03/98 13 140 50 0.7 80\n",
         "linha 2, campo área: falta o valor"},
        {"7\n15/03/98\n", "linha 2, campo número da medição: falta o valor"},
    };
    // Only a fragment of each message is compared, so cases can check just the line and field they
    // are about.
    for (auto& c : cases) {
        std::string msg = erroDe([&] { cop(c.text); });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.text << "\n" << msg;
    }
}

TEST(LeitorCOP, OnlyTheCodeLine) {
    // Each input is a code line only: bare, with CR LF, padded with blank lines and trailing text,
    // or followed directly by byte 26, so the measurement text after the mark yields no record.
    for (const char* t : {"123", "123\r\n", "\r\n\r\n 123 x\r\n\r\n", "123\x1a" "01/01/99 1 1 1 1 1"}) {
        auto a = cop(t);
        EXPECT_EQ(a.codigo, 123) << t;
        EXPECT_TRUE(a.medicoes.empty()) << t;
    }
}

TEST(LeitorCOP, NumbersIgnoreTheStreamLocale) {
    // The facet uses a comma as decimal point and a dot as a three-digit group separator. A stream
    // read that honoured it would misread "1234.5" and "48.30".
    struct Virgula : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // locale::global returns the previous global locale. It is kept in antes and restored before
    // the assertions, so the tests that follow run with the original locale.
    std::locale antes = std::locale::global(std::locale(std::locale::classic(), new Virgula));
    std::istringstream in("5\n15/03/98 1 1234.5 48.30 0.62 77.90\n");
    // The stream takes the new global locale, so the reader must parse numbers without the
    // stream's own formatting rules to get 1234.5.
    in.imbue(std::locale());
    auto a = lerCOP(in, "x.cop");
    std::locale::global(antes);
    ASSERT_EQ(a.medicoes.size(), 1u);
    EXPECT_DOUBLE_EQ(a.medicoes[0].cota, 1234.5);
    EXPECT_DOUBLE_EQ(a.medicoes[0].vazao, 48.3);
}

TEST(LeitorCOP, BadInputNamesFileLineAndField) {
    // 65 digits is one over the 64-character limit named in the message. The 33-digit case below
    // is likewise one over its limit of 32.
    const std::string n64(65, '1');
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "Arquivo \"teste.cop\": o arquivo está vazio"},
        {"\r\n  \r\n", "o arquivo está vazio"},
        {"abc\n", "linha 1, campo código da estação: \"abc\" não é um número inteiro válido"},
        {"12a\n", "linha 1, campo código da estação: \"12a\""},
        {"1.5\n", "linha 1, campo código da estação"},
        {"99999999999\n", "linha 1, campo código da estação: o código 99999999999 está fora"},
        {"1\n01/01/99 1 1 4,8 1 1\n", "linha 2, campo vazão: \"4,8\" não é um número válido"},
        {"1\n01/01/99 1.5 1 1 1 1\n", "linha 2, campo número da medição: \"1.5\" não é um número inteiro"},
        {"1\n01/01/99 1 inf 1 1 1\n", "linha 2, campo cota: \"inf\""},
        {"1\n01/01/99 1 nan 1 1 1\n", "linha 2, campo cota: \"nan\""},
        {"1\n01/01/99 1 1e999 1 1 1\n", "linha 2, campo cota: \"1e999\""},
        {"1\n01/01/99 1 +-1 1 1 1\n", "linha 2, campo cota: \"+-1\""},
        {"1\n01/01/99 1 1 1 0x10 1\n", "linha 2, campo velocidade: \"0x10\""},
        {"1\n01/01/99 1 1 1 1 " + n64 + "\n", "linha 2, campo área: o número tem mais de 64 caracteres"},
        {"1\n01/01/99 " + std::string(33, '1') + " 1 1 1 1\n",
         "linha 2, campo número da medição: o número tem mais de 32 caracteres"},
        {"1\n01/01/99 3000000000 1 1 1 1\n", "linha 2, campo número da medição: o número 3000000000"},
        {"1\n01/01/99 1 1 1 1 1\n31/02/99 2 1 1 1 1\n", "linha 3, campo data: \"31/02/99\" não é uma data válida"},
        {"1\n01/13/99 1 1 1 1 1\n", "linha 2, campo data: \"01/13/99\" não é uma data válida"},
        {"1\n 01/01/99 1 1 1 1 1\n", "linha 2, campo data: \" 01/01/99 \" não é uma data na forma dd/mm/aa ou dd/mm/aaaa"},
        {"1\n15/03/97x 1 1 1 1 1\n", "linha 2, campo data: \"15/03/97x\""},
        {"1\n15/03/199 1 1 1 1 1\n", "linha 2, campo data: \"15/03/199\""},
        {"1\n15/03/19971 1 1 1 1 1\n", "linha 2, campo data: \"15/03/19971\""},
        {"1\n1/1/1999 1 1 1 1 1\n", "linha 2, campo data: \"1/1/1999\""},
        {"1\n01-01-99 1 1 1 1 1\n", "linha 2, campo data"},
        {"1\n01/01\n", "linha 2, campo data: \"01/01\""},
        // A line one number short is refused, not completed with the next line's date.
        {"1\n01/01/99 1 1 1 1\n02/01/99 2 1 1 1 1\n", "linha 2, campo área: falta o valor"},
        // Bytes outside printable ASCII are shown as "?".
        {"1\n01/01/99 1 1 \xe9\xff 1 1\n", "campo vazão: \"??\""},
    };
    for (auto& c : cases) {
        std::string msg = erroDe([&] { cop(c.text); });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "entrada: " << c.text << "\nmensagem: " << msg;
        // rfind(prefix, 0) returns 0 only when msg starts with the prefix, so every message, not
        // just the first case's, begins with the file name.
        EXPECT_EQ(msg.rfind("Arquivo \"teste.cop\"", 0), 0u) << msg;
    }
}

// ------------------------------------------------------------------ .sec

TEST(LeitorSEC, PointsInFileOrder) {
    // The first line's remark after code 0 is ignored, and the final "7 0" is read without a line
    // end.
    auto a = sec("0 seção nova\r\n10 250.5\r\n\r\n5\t-3.2e1 \r\n 20.25 +300\r\n7 0");
    EXPECT_EQ(a.codigo, 0);
    ASSERT_EQ(a.pontos.size(), 4u);
    EXPECT_DOUBLE_EQ(a.pontos[0].x, 10);
    EXPECT_DOUBLE_EQ(a.pontos[0].y, 250.5);
    EXPECT_DOUBLE_EQ(a.pontos[1].x, 5); // no sorting
    EXPECT_DOUBLE_EQ(a.pontos[1].y, -32);
    EXPECT_EQ(a.pontos[1].linha, 4);
    EXPECT_DOUBLE_EQ(a.pontos[2].x, 20.25);
    EXPECT_DOUBLE_EQ(a.pontos[2].y, 300);
    EXPECT_DOUBLE_EQ(a.pontos[3].x, 7);
    EXPECT_DOUBLE_EQ(a.pontos[3].y, 0);
}

TEST(LeitorSEC, BadInputNamesFileLineAndField) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"x\n", "Arquivo \"teste.sec\", linha 1, campo código da estação"},
        {"1\n1 2\n3,5 4\n", "Arquivo \"teste.sec\", linha 3, campo distância: \"3,5\""},
        {"1\n1 2\n3 -\n", "Arquivo \"teste.sec\", linha 3, campo cota: \"-\""},
        // one value: the next line's distance is not its elevation
        {"1\n10\n20 250\n30 260\n", "Arquivo \"teste.sec\", linha 2, campo cota: falta o valor"},
        {"1\n10 250\n7", "Arquivo \"teste.sec\", linha 3, campo cota: falta o valor"},
        // three values or a remark after the point
        {"1\n10 250 5\n", "Arquivo \"teste.sec\", linha 2: \"5\": cada linha deve ter só uma "
                          "distância e uma cota"},
        {"1\n10 250\n20 260 margem\n", "Arquivo \"teste.sec\", linha 3: \"margem\""},
    };
    // Checks the message fragment only. A trailing third value or a remark is refused, unlike the
    // .cop code line, which accepts trailing text.
    for (auto& c : cases) {
        std::string msg = erroDe([&] { sec(c.text); });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.text << "\n" << msg;
    }
}

// ------------------------------------------------------------------ .rsm

TEST(LeitorRSM, Real48) {
    // Six bytes and the exact double they must decode to. As the cases show, byte 0 is the
    // exponent with 0x81 meaning 2^0, the top bit of byte 5 is the sign, and the remaining 39 bits
    // are the fraction, with byte 5's low bits most significant. In the 135 case, 0x88 gives 2^7
    // and 0x07 gives 1 + 7/128 = 1.0546875.
    struct Case {
        std::array<unsigned char, 6> b;
        double v;
    } cases[] = {
        {{0x81, 0, 0, 0, 0, 0}, 1.0},
        {{0x81, 0, 0, 0, 0, 0x80}, -1.0},
        {{0x82, 0, 0, 0, 0, 0}, 2.0},
        {{0x80, 0, 0, 0, 0, 0}, 0.5},
        {{0x84, 0, 0, 0, 0, 0x40}, 12.0},           // 1.5 * 2^3
        {{0x88, 0, 0, 0, 0, 0x07}, 135.0},          // 1.0546875 * 2^7
        {{0x81, 0x01, 0, 0, 0, 0}, 1.0 + std::ldexp(1.0, -39)}, // least significant bit
        {{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0.0}, // exponent 0 is 0 whatever follows
        {{0x00, 0, 0, 0, 0, 0x80}, 0.0},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
        {{0x01, 0, 0, 0, 0, 0}, std::ldexp(1.0, -128)},
    };
    // Exact equality holds because every expected value here fits in a double without rounding.
    for (auto& c : cases) EXPECT_EQ(real48(c.b.data()), c.v) << c.v;
    // The fixture's encoder round-trips through the reader.
    for (double v : {48.3, 0.62, 77.9, -3.25, 1e-6, 123456.789})
        EXPECT_NEAR(real48(test::codificaReal48(v).data()), v, std::abs(v) * 1e-11) << v;
}

TEST(LeitorRSM, SignedSixteenBitNumbers) {
    struct Case {
        unsigned char lo, hi;
        int v;
    } cases[] = {{0x01, 0x00, 1}, {0xFF, 0x7F, 32767}, {0x00, 0x80, -32768},
                 {0x40, 0x9C, 40000 - 65536}, {0xFF, 0xFF, -1}};
    // Low byte first. 0x9C40 is 40000 unsigned and reads as 40000 - 65536 = -25536.
    for (auto& c : cases) {
        unsigned char b[2] = {c.lo, c.hi};
        EXPECT_EQ(int16le(b), c.v);
    }
}

TEST(LeitorRSM, DatesOfTheRecords) {
    struct Case {
        int d, m, a;
        const char* texto;
        std::optional<Date> data;
    } cases[] = {
        {5, 3, 98, "05/03/1998", Date{1998, 3, 5}},
        {5, 3, 7, "05/03/2007", Date{2007, 3, 5}},
        {5, 3, 0, "05/03/2000", Date{2000, 3, 5}},
        {5, 3, 9, "05/03/2009", Date{2009, 3, 5}},
        {5, 3, 10, "05/03/1910", Date{1910, 3, 5}},
        {5, 3, 1987, "05/03/1987", Date{1987, 3, 5}},
        {31, 12, 150, "31/12/ 150", Date{150, 12, 31}},
        {29, 2, 0, "29/02/2000", Date{2000, 2, 29}},
        {29, 2, 99, "29/02/1999", std::nullopt},
        {0, 3, 98, "00/03/1998", std::nullopt},
        {5, 13, 98, "05/13/1998", std::nullopt},
        {5, 3, 12345, "05/03/1234", std::nullopt}, // cutting the text would give a wrong day
        {5, 3, -1, "05/03/1999", std::nullopt},    // negative years are not dates
    };
    // As the cases show, dataRSM maps years 0–9 to 2000–2009 and 10–99 to 1910–1999, and keeps
    // larger years as given. textoDataRSM still yields text for invalid dates, which error
    // messages can quote, while dataRSM returns nullopt for them.
    for (auto& c : cases) {
        EXPECT_EQ(textoDataRSM(c.d, c.m, c.a), c.texto) << c.d << "/" << c.m << "/" << c.a;
        EXPECT_EQ(dataRSM(c.d, c.m, c.a), c.data) << c.d << "/" << c.m << "/" << c.a;
    }
}

TEST(LeitorRSM, EveryRecordFirstAndLastIncluded) {
    using test::RegistroTeste;
    // Each RegistroTeste is, in order, the record number, day, month, year, stage, discharge, area
    // and velocity. The third record uses a negative number and a four-digit year.
    std::string bytes = test::arquivoRSM(
        "58110002", {RegistroTeste{1, 5, 3, 98, 135, 48.3, 77.9, 0.62},
                     RegistroTeste{2, 6, 4, 7, 140, 50, 80, 0.7},
                     RegistroTeste{-25536, 7, 5, 1987, -20, 0, 0, 0}});
    auto a = rsm(bytes);
    EXPECT_EQ(a.codigo, 58110002);
    EXPECT_EQ(a.codigoTexto, "58110002");
    ASSERT_EQ(a.registros.size(), 3u);
    EXPECT_EQ(a.registros[0].registro, 1);
    EXPECT_EQ(a.registros[0].data, (Date{1998, 3, 5}));
    EXPECT_NEAR(a.registros[0].vazao, 48.3, 1e-9);
    EXPECT_NEAR(a.registros[0].area, 77.9, 1e-9);
    EXPECT_NEAR(a.registros[0].velocidade, 0.62, 1e-9);
    EXPECT_EQ(a.registros[1].data, (Date{2007, 4, 6}));
    EXPECT_EQ(a.registros[2].numero, -25536);
    EXPECT_EQ(a.registros[2].data, (Date{1987, 5, 7}));
    EXPECT_DOUBLE_EQ(a.registros[2].cota, -20);
    // Three 64-byte records make 192 bytes, so the last record ends exactly at the file size.
    EXPECT_EQ(a.registros[2].fim, 192u);
    EXPECT_EQ(a.tamanho, 192u);
}

TEST(LeitorRSM, CodeWithLeadingBlanks) {
    // Leading blanks in the code are accepted for the number and kept in codigoTexto. A trailing
    // blank is refused, as in the "12 " case below.
    auto a = rsm(test::arquivoRSM("  123", {test::RegistroTeste{1, 1, 1, 1, 1, 1, 1, 1}}));
    EXPECT_EQ(a.codigo, 123);
    EXPECT_EQ(a.codigoTexto, "  123");
}

TEST(LeitorRSM, BadInputNamesFileRecordAndField) {
    using test::RegistroTeste;
    RegistroTeste ok{1, 1, 1, 99, 1, 1, 1, 1};
    // bom has two 64-byte records, 128 bytes in all.
    std::string bom = test::arquivoRSM("100", {ok, ok});
    std::string longo = bom;
    longo[1] = 9; // length byte above 8
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"", "Arquivo \"teste.rsm\": o arquivo está vazio, sem nenhum registro"},
        {bom.substr(0, 100), "Arquivo \"teste.rsm\", registro 2: registro incompleto (36 de 64 bytes)"},
        {bom.substr(0, 63), "registro 1: registro incompleto (63 de 64 bytes)"},
        {test::arquivoRSM("", {ok}), "registro 1, campo código da estação: \"\" não é um número inteiro"},
        {test::arquivoRSM("   ", {ok}), "registro 1, campo código da estação: \"   \""},
        {test::arquivoRSM("12 ", {ok}), "registro 1, campo código da estação: \"12 \""},
        {test::arquivoRSM("12ab", {ok}), "campo código da estação: \"12ab\""},
        {longo, "registro 1, campo código da estação: o comprimento 9 passa de 8 caracteres"},
        {test::arquivoRSM("1", {ok, RegistroTeste{2, 31, 2, 99, 1, 1, 1, 1}}),
         "registro 2, campo data: dia 31, mês 2, ano 99 não formam uma data válida"},
    };
    for (auto& c : cases) {
        // Every case must throw, since "(nenhum erro)" contains no expected text.
        std::string msg = erroDe([&] { rsm(c.bytes); });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << c.expected << "\n" << msg;
    }
}
