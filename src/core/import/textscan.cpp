/*
 * Keeps the whole text in memory and walks it with a position and a line counter. Every line break
 * goes through avancaQuebra, so the counter stays in step whichever reader moves. real, inteiro
 * and leCodigoEstacao check tokens and report through erro, which builds the message with
 * localizacao and throws. mostra and citado make file bytes printable for those messages.
 */
#include "import/textscan.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::import {

namespace {
constexpr char kFimDeArquivo = 26;
// Tokens longer than these limits are refused before any parsing.
constexpr size_t kMaxReal = 64;
constexpr size_t kMaxInteiro = 32;

bool branco(char c) { return c == ' ' || c == '\t'; }
bool quebra(char c) { return c == '\r' || c == '\n'; }
// "+-5" is not a number, although dropping the plus would leave one.
bool sinalDuplo(std::string_view t) {
    // "-+3" and "++3" are caught here; a lone "+" or "-" is left to the parser.
    return t.size() > 1 && (t[0] == '+' || t[0] == '-') && (t[1] == '+' || t[1] == '-');
}
} // namespace

std::string localizacao(const std::string& arquivo, const char* unidade, long numero,
                        std::string_view campo) {
    // ("a.cop", "linha", 7, "vazão") gives Arquivo "a.cop", linha 7, campo vazão; an empty campo
    // adds nothing.
    std::string s = "Arquivo \"" + arquivo + "\", " + unidade + " " + std::to_string(numero);
    if (!campo.empty()) s += ", campo " + std::string(campo);
    return s;
}

std::string mostra(std::string_view bytes) {
    std::string out;
    for (char c : bytes.substr(0, 40)) {
        auto u = static_cast<unsigned char>(c);
        out += (u >= 32 && u < 127) ? c : '?';
    }
    // A text of 41 bytes shows its first 40 followed by "...".
    if (bytes.size() > 40) out += "...";
    return out;
}

std::string citado(std::string_view bytes) {
    std::string out(1, '"');
    out += mostra(bytes);
    out += '"';
    return out;
}

TextScanner::TextScanner(std::istream& in, std::string arquivo) : arquivo_(std::move(arquivo)) {
    bool falhou = false;
    // A stream with exceptions enabled throws instead of setting bad; both end in the same
    // message.
    try {
        text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        falhou = true;
    }
    if (falhou || in.bad()) throw Error("Não foi possível ler o arquivo \"" + arquivo_ + "\".");
    // Everything after the mark is dropped, so tamanho and every position count only up to it.
    if (auto eof = text_.find(kFimDeArquivo); eof != std::string::npos) text_.resize(eof);
}

void TextScanner::avancaQuebra() {
    // Must be called at a break character; "\r\n" counts as one line break, and a lone '\r' or
    // '\n' as one each.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
}

bool TextScanner::pulaLinhasVazias() {
    for (;;) {
        // p scans ahead so that pos_ stays at the start of a non-empty line, its leading blanks
        // included.
        size_t p = pos_;
        while (p < text_.size() && branco(text_[p])) ++p;
        if (p >= text_.size()) {
            // Blanks at the very end of the text are consumed, leaving fim() true.
            pos_ = p;
            return false;
        }
        if (!quebra(text_[p])) return true;
        pos_ = p;
        avancaQuebra();
    }
}

bool TextScanner::token(std::string_view& tok, long& linhaToken) {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (branco(c))
            ++pos_;
        else if (quebra(c))
            avancaQuebra();
        else
            break;
    }
    if (pos_ >= text_.size()) return false;
    size_t b = pos_;
    while (pos_ < text_.size() && !branco(text_[pos_]) && !quebra(text_[pos_])) ++pos_;
    tok = std::string_view(text_).substr(b, pos_ - b);
    // Taken after breaks are skipped, so it is the token's own line, not the line where the search
    // began.
    linhaToken = line_;
    return true;
}

std::string_view TextScanner::fixo(size_t n) {
    size_t b = pos_;
    while (pos_ < text_.size() && pos_ - b < n && !quebra(text_[pos_])) ++pos_;
    return std::string_view(text_).substr(b, pos_ - b);
}

void TextScanner::pulaRestoDaLinha() {
    while (pos_ < text_.size() && !quebra(text_[pos_])) ++pos_;
    // When the text ends without a break, the line counter is not advanced.
    if (pos_ < text_.size()) avancaQuebra();
}

void TextScanner::erro(long linha, long linhaRegistro, std::string_view campo,
                       const std::string& problema) const {
    std::string c(campo);
    if (linhaRegistro > 0 && linhaRegistro != linha)
        c += " (do registro iniciado na linha " + std::to_string(linhaRegistro) + ")";
    throw Error(localizacao(arquivo_, "linha", linha, c) + ": " + problema + ".");
}

bool TextScanner::tokenNaLinha(std::string_view& tok) {
    while (pos_ < text_.size() && branco(text_[pos_])) ++pos_;
    if (pos_ >= text_.size() || quebra(text_[pos_])) return false;
    tok = palavra();
    return true;
}

std::string_view TextScanner::palavra() {
    size_t b = pos_;
    while (pos_ < text_.size() && !branco(text_[pos_]) && !quebra(text_[pos_])) ++pos_;
    return std::string_view(text_).substr(b, pos_ - b);
}

void TextScanner::exigeFimDaLinha(const std::string& problema) {
    long l = line_;
    std::string_view tok;
    if (tokenNaLinha(tok)) erro(l, 0, "", citado(tok) + ": " + problema);
}

double TextScanner::real(const char* campo) {
    std::string_view tok;
    const long l = line_;
    if (!tokenNaLinha(tok)) erro(l, 0, campo, "falta o valor (a linha termina antes)");
    if (tok.size() > kMaxReal)
        erro(l, 0, campo, "o número tem mais de " + std::to_string(kMaxReal) + " caracteres");
    auto v = parseNumber(tok);
    // Only digits, signs, a point and an exponent make a number here ("inf" and
    // "nan" are not numbers in these files).
    bool letras = tok.find_first_not_of("0123456789+-.eE") != std::string_view::npos;
    // isfinite refuses any infinite or NaN value parseNumber may return.
    if (!v || letras || sinalDuplo(tok) || !std::isfinite(*v))
        erro(l, 0, campo, citado(tok) + " não é um número válido");
    return *v;
}

int32_t TextScanner::inteiro(const char* campo) {
    std::string_view tok;
    const long l = line_;
    if (!tokenNaLinha(tok)) erro(l, 0, campo, "falta o valor (a linha termina antes)");
    if (tok.size() > kMaxInteiro)
        erro(l, 0, campo, "o número tem mais de " + std::to_string(kMaxInteiro) + " caracteres");
    auto v = sinalDuplo(tok) ? std::nullopt : parseInteger(tok);
    if (!v) erro(l, 0, campo, citado(tok) + " não é um número inteiro válido");
    // Parsed wider and checked, so the cast below keeps the value exactly.
    if (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        erro(l, 0, campo, "o número " + mostra(tok) + " está fora do intervalo aceito");
    return static_cast<int32_t>(*v);
}

int64_t leCodigoEstacao(TextScanner& s) {
    if (!s.pulaLinhasVazias())
        throw Error("Arquivo \"" + s.arquivo() +
                    "\": o arquivo está vazio; falta o código da estação na primeira linha.");
    // Saved before the token and rest of line are consumed, so the error names the code's line.
    long linha = s.linha();
    std::string_view tok;
    long l = 0;
    // pulaLinhasVazias returned true, so a token exists on this line.
    s.token(tok, l);
    s.pulaRestoDaLinha();
    const char* campo = "código da estação";
    // A token over 32 characters or with a doubled sign is refused without parsing.
    auto v = tok.size() <= kMaxInteiro && !sinalDuplo(tok) ? parseInteger(tok) : std::nullopt;
    if (!v)
        s.erro(linha, 0, campo, citado(tok) + " não é um número inteiro válido");
    if (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        s.erro(linha, 0, campo, "o código " + mostra(tok) + " está fora do intervalo aceito");
    return *v;
}

} // namespace tarvo::import
