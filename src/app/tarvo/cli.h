#pragma once
// The command-line tool's frame: each subcommand registers itself from its own
// file, parses its arguments with ArgList and reports errors by exception.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvo::fitting {
class Analise;
}

namespace tarvo::cli {

// Wrong words on the command line: exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits arguments into positionals, "--name value" options and "--flag" flags.
class ArgList {
public:
    // `valued` lists the options that take a value; others starting with "--" are flags.
    ArgList(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags);
    const std::vector<std::string>& positional() const { return positional_; }
    std::optional<std::string> option(const std::string& name) const;
    std::string required(const std::string& name) const;
    bool flag(const std::string& name) const { return flags_.count(name) != 0; }
    // Positional i or a usage error naming what is missing.
    const std::string& at(size_t i, const char* what) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    std::set<std::string> flags_;
};

using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
    const char* name;
    const char* usage;
    CommandFn run;
    const char* details = nullptr; // what `tarvo NAME --help` adds: units, values
};

std::vector<Command>& commands();

struct Registrar {
    Registrar(const char* name, const char* usage, CommandFn fn, const char* details = nullptr) {
        commands().push_back(Command{name, usage, fn, details});
    }
};

// A numeric option checked before use: a finite number (no "inf", no "nan")
// within [minimo, maximo], or a usage error naming the option and the range.
double numeroOpcao(const std::string& texto, const std::string& opcao, double minimo = -1e9,
                   double maximo = 1e9);
// The same for a whole number (it fits the int of the core's counters).
int inteiroOpcao(const std::string& texto, const std::string& opcao, int minimo, int maximo);

// Removes the mandatory-point rows the analysis wrote for its station when the
// command ends, however it ends, so a command leaves the measurement table as
// it found it. The station is the analysis's at that moment.
struct LimpezaObrigatorios {
    fitting::Analise& analise;
    ~LimpezaObrigatorios();
};

// Writes text to standard output as it stands.
void out(const std::string& text);

} // namespace tarvo::cli
