#pragma once
// Reading of the plain-text import files (.cop, .sec): the whole stream is
// taken at once, cut at the end-of-file mark (character 26), and walked token
// by token with the line number kept for the messages.
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::import {

// Message text of a reading failure: "Arquivo "F", linha 7, campo vazão: ...".
// `unidade` is "linha" or "registro".
std::string localizacao(const std::string& arquivo, const char* unidade, long numero,
                        std::string_view campo);
// A piece of file text fit to be quoted in a message: printable ASCII kept,
// other bytes shown as "?", cut to 40 characters.
std::string mostra(std::string_view bytes);
// The same between double quotes.
std::string citado(std::string_view bytes);

class TextScanner {
public:
    TextScanner(std::istream& in, std::string arquivo);

    const std::string& arquivo() const { return arquivo_; }
    // Size of the text in bytes (up to the end-of-file mark).
    uint64_t tamanho() const { return text_.size(); }
    // Bytes consumed so far.
    uint64_t posicao() const { return pos_; }
    // Line of the current position (1-based).
    long linha() const { return line_; }
    bool fim() const { return pos_ >= text_.size(); }

    // Skips lines holding nothing but blanks and tabs, from the current position
    // (which must be at the start of a line). False when nothing else remains.
    bool pulaLinhasVazias();
    // Next token: skips blanks, tabs and line breaks, then takes everything up to
    // the next blank, tab or line break. False at the end of the text.
    // `linhaToken` gets the line where the token starts.
    bool token(std::string_view& tok, long& linhaToken);
    // Up to n characters of the current line, without passing its end.
    std::string_view fixo(size_t n);
    // Moves past the end of the current line.
    void pulaRestoDaLinha();

    // Next token of the current line: skips blanks and tabs, never a line
    // break. False when the line holds nothing more.
    bool tokenNaLinha(std::string_view& tok);
    // The characters from the current position up to the next blank, tab or
    // line break (nothing skipped first).
    std::string_view palavra();

    // Readers of the numbers of these files, one field of the current line
    // each. Each throws a tarvo::Error naming the file, the line and the field
    // when the line has no more fields or the token is not a valid number.
    double real(const char* campo);
    int32_t inteiro(const char* campo);
    // Throws naming the line when anything but blanks is left on it.
    void exigeFimDaLinha(const std::string& problema);

    [[noreturn]] void erro(long linha, long linhaRegistro, std::string_view campo,
                           const std::string& problema) const;

private:
    void avancaQuebra(); // at '\r' or '\n': step over one line break
    std::string arquivo_;
    std::string text_;
    size_t pos_ = 0;
    long line_ = 1;
};

// Reads the station code of the first line: optional blanks, then a decimal
// integer (32-bit) ended by a blank, a tab or the end of the line; the rest of
// the line is ignored. Empty lines before it are skipped.
int64_t leCodigoEstacao(TextScanner& s);

// Reads a whole station file: its size and the station code of the first
// line, then one row per non-empty line, appended to `(r.*linhas)`. `ler`
// reads the fields of a row (whose `linha` is already set); the rest of the
// line is skipped and the row's `fim` is the position right after it.
template <class Arquivo, class Linha, class Ler>
Arquivo lerArquivoEstacao(std::istream& in, const std::string& arquivo,
                          std::vector<Linha> Arquivo::*linhas, Ler ler) {
    TextScanner s(in, arquivo);
    Arquivo r;
    r.tamanho = s.tamanho();
    r.codigo = leCodigoEstacao(s);
    while (s.pulaLinhasVazias()) {
        Linha l;
        l.linha = s.linha();
        ler(s, l);
        s.pulaRestoDaLinha();
        l.fim = s.posicao();
        (r.*linhas).push_back(l);
    }
    return r;
}

} // namespace tarvo::import
