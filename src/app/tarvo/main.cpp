// tarvo: the command-line face of Curva Tarvo, for headless and batch work.
#include <cmath>
#include <iostream>

#include "cli.h"
#include "common/error.h"
#include "common/numtext.h"
#include "db/sqlite.h"

namespace tarvo::cli {

// As a function-local static, the list is built on first call. It is therefore ready even when
// first reached from another file's namespace-scope initializer.
std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

// A token starting with "--" and longer than two characters must be a known option, or a
// UsageError is thrown. Anything else, a bare "--" or a single-dash token included, is positional.
// A valued option takes the next token even if it starts with "--", and a repeated one keeps its
// last value. For example, {"--step", "--from"} gives --step the value "--from".
ArgList::ArgList(const std::vector<std::string>& args, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) == 0 && a.size() > 2) {
            if (valued.count(a)) {
                if (i + 1 >= args.size()) throw UsageError("falta o valor de " + a);
                options_[a] = args[++i];
            } else if (flags.count(a)) {
                flags_.insert(a);
            } else {
                throw UsageError("opção desconhecida: " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::optional<std::string> ArgList::option(const std::string& name) const {
    auto it = options_.find(name);
    if (it == options_.end()) return std::nullopt;
    return it->second;
}

std::string ArgList::required(const std::string& name) const {
    auto v = option(name);
    if (!v) throw UsageError("falta a opção " + name);
    return *v;
}

// Returns the positional argument at index i. what names the missing argument in the error.
const std::string& ArgList::at(size_t i, const char* what) const {
    if (i >= positional_.size()) throw UsageError(std::string("falta ") + what);
    return positional_[i];
}

// Non-finite values are rejected first because NaN fails both range comparisons and would
// otherwise pass. The bounds are inclusive.
double numeroOpcao(const std::string& texto, const std::string& opcao, double minimo, double maximo) {
    auto v = parseNumber(texto);
    if (!v || !std::isfinite(*v))
        throw UsageError("valor inválido para " + opcao + ": " + texto);
    if (*v < minimo || *v > maximo)
        throw UsageError("valor fora dos limites para " + opcao + ": " + texto + " (de " +
                         shortest(minimo) + " a " + shortest(maximo) + ")");
    return *v;
}

// The range is checked on the parsed value before narrowing to int, so out-of-range input is
// reported instead of wrapping.
int inteiroOpcao(const std::string& texto, const std::string& opcao, int minimo, int maximo) {
    auto v = parseInteger(texto);
    if (!v) throw UsageError("valor inválido para " + opcao + " (um número inteiro): " + texto);
    if (*v < minimo || *v > maximo)
        throw UsageError("valor fora dos limites para " + opcao + ": " + texto + " (de " +
                         std::to_string(minimo) + " a " + std::to_string(maximo) + ")");
    return static_cast<int>(*v);
}

void out(const std::string& text) { std::cout << text; }

} // namespace tarvo::cli

static void usage(std::ostream& os) {
    os << "uso: tarvo COMANDO [argumentos]\n\ncomandos:\n";
    // Lists the usage line of every command in commands(), in the order they were added.
    for (auto& c : tarvo::cli::commands()) os << "  tarvo " << c.usage << "\n";
    os << "\n  tarvo COMANDO --help    o uso de um comando, com as unidades\n"
          "  tarvo --version         a versão do programa\n";
}

// "tarvo NAME --help": the command's usage and its units, on standard output.
static void usageOf(const tarvo::cli::Command& c) {
    std::cout << "uso: tarvo " << c.usage << "\n";
    if (c.details) std::cout << "\n" << c.details << "\n";
}

int main(int argc, char** argv) {
    using namespace tarvo::cli;
    // With no command, the usage goes to standard error and the exit status is 2. An explicit
    // --help prints it to standard output and exits 0.
    if (argc < 2) {
        usage(std::cerr);
        return 2;
    }
    if (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        usage(std::cout);
        return 0;
    }
    if (std::string(argv[1]) == "--version") {
        std::cout << "tarvo (Curva Tarvo) " << TARVO_VERSION << "\n";
        return 0;
    }
    std::string name = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // Commands are matched by exact name. A --help anywhere among the arguments shows that
    // command's help instead of running it.
    for (auto& c : commands()) {
        if (name != c.name) continue;
        for (const auto& a : args)
            if (a == "--help" || a == "-h") {
                usageOf(c);
                return 0;
            }
        // Exit status is 2 for usage errors, which also repeat the usage line, and 1 for any other
        // failure. The first catch matching an exception handles it.
        try {
            return c.run(args);
        } catch (const UsageError& e) {
            std::cerr << "tarvo " << name << ": " << e.what() << "\nuso: tarvo " << c.usage << "\n";
            return 2;
        } catch (const tarvo::Error& e) {
            std::cerr << e.what() << "\n";
            return 1;
        } catch (const tarvo::db::SqlError& e) {
            // Every command writes in one transaction: a failure changed nothing.
            std::cerr << tarvo::db::MensagemErroSql(e, "Erro no comando \"tarvo " + name + "\"", true)
                      << "\n";
            return 1;
        } catch (const std::exception& e) {
            std::cerr << "Erro: " << e.what() << "\n";
            return 1;
        }
    }
    // Reached only when no registered name matched the first argument.
    std::cerr << "tarvo: comando desconhecido: " << name << "\n";
    usage(std::cerr);
    return 2;
}
