/*
 * Reads a HidroWeb download into up to three tables (gaugings, cross-section surveys, official
 * rating curves), summarizes them for a preview, and writes the chosen parts into one station.
 * Reading goes from lerHidroWeb to lerHidroWebBytes, which hands each text table to
 * lerTabelaTexto; guarda then stores each table and checks that all of them name the same station.
 * The import checks every option, builds the gauging plan and resolves the station before writing.
 * It then runs its deletes and inserts inside a db::Transaction that is committed only after every
 * step returns. Progress is a byte percentage across all the tables read.
 */
#include "import/hidroweb/hidroweb.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sqlite3.h>

#include "common/error.h"
#include "common/numtext.h"
#include "import/fileimport.h"
#include "import/hidroweb/zip.h"
#include "import/textscan.h"

namespace tarvo::import::hidroweb {

namespace {


// Used only to list the inner files in the refusal message.
std::string nomeCurto(const std::string& caminho) {
    return std::filesystem::path(caminho).filename().string();
}

// The extension check ignores case, so "DADOS.CSV" and "x.Txt" qualify; names shorter than four
// characters never do.
bool terminaCsv(const std::string& nome) {
    if (nome.size() < 4) return false;
    std::string fim = nome.substr(nome.size() - 4);
    for (char& c : fim) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return fim == ".csv" || fim == ".txt";
}

// Progress over several tables, by bytes.
class Bytes {
public:
    // Reports 0 at once, so a listener sees the start even when nothing is read.
    Bytes(const Progresso& p, uint64_t total) : p_(p), total_(total) { informa(0); }
    void ate(uint64_t lidos) {
        // base_ holds the sizes of finished tables, so the percentage covers all of them: with a
        // total of 1000, a finished 400-byte table and 100 bytes read in the next, (400 + 100) *
        // 100 / 1000 = 50. A zero total reports 100.
        informa(total_ == 0 ? 100 : static_cast<int>((base_ + lidos) * 100 / total_));
    }
    // Must follow each table, otherwise the next table's progress would restart from the same
    // base.
    void proxima(uint64_t tamanho) { base_ += tamanho; }

private:
    void informa(int v) {
        v = std::min(v, 100);
        // Repeated percentages are dropped; ultimo_ starts at -1 so the first 0 passes. With no
        // callback nothing is reported.
        if (v == ultimo_ || !p_) return;
        ultimo_ = v;
        p_(v);
    }
    // A reference: the callback must outlive this object, as it does within lerHidroWebBytes.
    const Progresso& p_;
    uint64_t total_;
    uint64_t base_ = 0;
    int ultimo_ = -1;
};

// Each table kind may appear once; a second one is refused, naming both inner files.
void guarda(ConteudoHidroWeb& c, ConteudoTabela t) {
    std::optional<ConteudoTabela>* onde = nullptr;
    switch (t.tabela) {
    case Tabela::Medicoes: onde = &c.medicoes; break;
    case Tabela::Perfis: onde = &c.perfis; break;
    case Tabela::Curvas: onde = &c.curvas; break;
    }
    if (*onde)
        throw Error("Arquivo \"" + c.arquivo + "\": a tabela " + nomeTabela(t.tabela) +
                    " aparece duas vezes (\"" + (*onde)->arquivo + "\" e \"" + t.arquivo + "\").");
    // Code 0 is not compared; any nonzero code must equal every nonzero code already stored, and
    // it becomes the content's station.
    if (t.codigo != 0) {
        for (auto* o : {&c.medicoes, &c.perfis, &c.curvas})
            if (*o && (*o)->codigo != 0 && (*o)->codigo != t.codigo)
                throw Error("Arquivo \"" + t.arquivo + "\": é da estação " +
                            std::to_string(t.codigo) + ", mas \"" + (*o)->arquivo +
                            "\" é da estação " + std::to_string((*o)->codigo) +
                            "; importe uma estação por vez.");
        c.codigo = t.codigo;
    }
    *onde = std::move(t);
}

// An explicit width wins; otherwise the span of the distances is used, e.g. verticals at 2, 10 and
// 7 give 8, and a single vertical gives 0.
std::optional<double> larguraDe(const Levantamento& l) {
    if (l.largura) return l.largura;
    if (l.verticais.empty()) return std::nullopt;
    auto [mn, mx] = std::minmax_element(l.verticais.begin(), l.verticais.end(),
                                        [](auto& a, auto& b) { return a.distancia < b.distancia; });
    return mx->distancia - mn->distancia;
}

// posicao is the caller's 1-based position of the survey in file order.
ResumoLevantamento resumoDe(const Levantamento& l, int posicao) {
    return ResumoLevantamento{posicao, l.linha, l.data, l.nivel, l.numero, l.tipoSecao,
                              l.verticais.size(), larguraDe(l)};
}

// Only n == 1 takes the singular; 0 reads "0 pontos".
std::string plural(long n, const char* um, const char* varios) {
    return std::to_string(n) + " " + (n == 1 ? um : varios);
}

} // namespace

// ------------------------------------------------------------------ reading

ConteudoHidroWeb lerHidroWebBytes(const std::string& bytes, const std::string& nome,
                                  const Progresso& progresso) {
    ConteudoHidroWeb c;
    c.arquivo = nome;
    // Bytes that are not a zip are read as one text table, and errors from lerTabelaTexto
    // propagate unchanged.
    if (!pareceZip(bytes)) {
        Bytes prog(progresso, bytes.size());
        guarda(c, lerTabelaTexto(bytes, nome, [&](uint64_t n) { prog.ate(n); }));
        return c;
    }
    auto internos = abreZip(bytes, nome);
    // Pointers into internos, which lives until the function returns.
    std::vector<const ArquivoInterno*> nossos;
    uint64_t total = 0;
    for (auto& a : internos) {
        // An inner file is kept only when its name ends in .csv or .txt and its content is
        // recognized as one of the tables; the rest are listed as ignored under their full names.
        if (terminaCsv(a.nome) && identificaTabela(a.bytes)) {
            nossos.push_back(&a);
            total += a.bytes.size();
        } else {
            c.ignorados.push_back(a.nome);
        }
    }
    // The message lists the short name of every inner file, or says the zip is empty.
    if (nossos.empty()) {
        std::string vistos;
        for (auto& a : internos) vistos += (vistos.empty() ? "" : ", ") + nomeCurto(a.nome);
        throw Error("Arquivo \"" + nome +
                    "\": o zip não traz nenhuma tabela que possa ser importada (ResumoDescarga, "
                    "PerfilTransversal ou curvadescarga)" +
                    (vistos.empty() ? std::string("; está vazio.") : "; traz: " + vistos + "."));
    }
    // The total counts only the kept tables, so ignored files do not weigh on the percentage.
    Bytes prog(progresso, total);
    for (auto* a : nossos) {
        guarda(c, lerTabelaTexto(a->bytes, a->nome, [&](uint64_t n) { prog.ate(n); }));
        prog.proxima(a->bytes.size());
    }
    return c;
}

ConteudoHidroWeb lerHidroWeb(const std::string& arquivo, const Progresso& progresso) {
    std::error_code ec;
    std::ifstream in;
    // A directory is never opened, so the open check below rejects it.
    if (!std::filesystem::is_directory(arquivo, ec)) in.open(arquivo, std::ios::binary);
    if (!in.is_open()) throw Error("Não foi possível abrir o arquivo \"" + arquivo + "\".");
    std::string bytes;
    // Stream exceptions become badbit, so the single check below reports any read failure.
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        in.setstate(std::ios::badbit);
    }
    if (in.bad()) throw Error("Não foi possível ler o arquivo \"" + arquivo + "\".");
    return lerHidroWebBytes(bytes, arquivo, progresso);
}

// ------------------------------------------------------------------ preview

std::vector<Vertical> verticaisOrdenadas(const Levantamento& l) {
    // A copy: the content keeps its file order.
    auto v = l.verticais;
    // Stable sort, so verticals at equal distances keep their file order.
    std::stable_sort(v.begin(), v.end(),
                     [](const Vertical& a, const Vertical& b) { return a.distancia < b.distancia; });
    return v;
}

// Copies each field; the station is left as the default.
curves::CurvaOficial curvaOficial(const Curva& k) {
    curves::CurvaOficial c;
    c.nivel = k.nivel;
    c.inicio = k.inicio;
    c.fim = k.fim;
    c.cotaMin = k.cotaMin;
    c.cotaMax = k.cotaMax;
    c.numero = k.numero;
    c.tipoCurva = k.tipoCurva;
    c.tipoEquacao = k.tipoEquacao;
    c.a = k.a;
    c.h0 = k.h0;
    c.n = k.n;
    c.a0 = k.a0;
    c.a1 = k.a1;
    c.a2 = k.a2;
    c.a3 = k.a3;
    c.passo = k.passo;
    c.tabela = k.tabela;
    return c;
}

ResumoHidroWeb resumoHidroWeb(const ConteudoHidroWeb& c) {
    ResumoHidroWeb r;
    r.arquivo = c.arquivo;
    r.codigo = c.codigo;
    r.ignorados = c.ignorados;
    for (auto* t : {&c.medicoes, &c.perfis, &c.curvas})
        if (*t) r.tabelas.push_back((*t)->arquivo + " (" + nomeTabela((*t)->tabela) + ")");
    if (c.medicoes) {
        r.temMedicoes = true;
        // Both levels are summarized whenever gaugings exist, whatever level the import will use.
        for (int nivel : {1, 2}) {
            ResumoNivel n;
            n.nivel = nivel;
            // Counts the rows of the level before the plan filters any.
            for (auto& m : c.medicoes->medicoes) n.linhas += m.nivel == nivel;
            auto p = planoMedicoes(c.medicoes->medicoes, nivel, c.medicoes->arquivo);
            n.importaveis = static_cast<long>(p.plano.gravar.size());
            n.puladas = static_cast<long>(p.plano.pulados.size());
            n.renumeradas = static_cast<long>(p.plano.renumerados.size());
            for (auto& g : p.plano.gravar) {
                const Date d = p.linhas[g.indice].data;
                // First and last dates cover only rows to be written, and stay empty when none
                // are.
                if (!n.primeira || d < *n.primeira) n.primeira = d;
                if (!n.ultima || *n.ultima < d) n.ultima = d;
            }
            r.medicoes.push_back(n);
        }
    }
    if (c.perfis) {
        r.temPerfis = true;
        int i = 0;
        // Positions 1..n in file order are the numbers that opcoes.levantamento accepts.
        for (auto& l : c.perfis->levantamentos) r.levantamentos.push_back(resumoDe(l, ++i));
    }
    if (c.curvas) {
        r.temCurvas = true;
        for (auto& k : c.curvas->curvas) r.curvas.push_back(curvaOficial(k));
    }
    return r;
}

ResumoHidroWeb resumoHidroWeb(const std::string& arquivo, const Progresso& progresso) {
    return resumoHidroWeb(lerHidroWeb(arquivo, progresso));
}

// ------------------------------------------------------------------ import

ResultadoHidroWeb importaHidroWeb(db::TDM& dm, const std::string& arquivo,
                                  const OpcoesHidroWeb& opcoes, const HooksHidroWeb& hooks) {
    return importaHidroWeb(dm, lerHidroWeb(arquivo, hooks.progress), opcoes, hooks);
}

ResultadoHidroWeb importaHidroWeb(db::TDM& dm, const ConteudoHidroWeb& c,
                                  const OpcoesHidroWeb& opcoes, const HooksHidroWeb& hooks) {
    // Checked before anything else, so a bad level fails even for a file without gaugings.
    if (opcoes.nivel != 1 && opcoes.nivel != 2)
        throw Error("Nível de consistência inválido: " + std::to_string(opcoes.nivel) +
                    " (1 = bruto, 2 = consistido).");
    ResultadoHidroWeb r;
    r.codigo = c.codigo;
    r.simulacao = opcoes.simulacao;
    // Code 0 means no table carried a data row.
    if (c.codigo == 0)
        throw Error("Arquivo \"" + c.arquivo + "\": as tabelas não trazem nenhuma linha de dados." +
                    kNadaAlterado);

    // What goes where, all decided before the database is touched.
    const Levantamento* lev = nullptr;
    if (opcoes.levantamento) {
        const size_t n = c.perfis ? c.perfis->levantamentos.size() : 0;
        if (n == 0)
            throw Error("Arquivo \"" + c.arquivo +
                        "\": não traz levantamentos de seção transversal (PerfilTransversal)." +
                        kNadaAlterado);
        // 1-based: with 3 surveys only 1 to 3 pass, and 0 or 4 are refused with the range in the
        // message.
        if (*opcoes.levantamento < 1 || static_cast<size_t>(*opcoes.levantamento) > n)
            throw Error("O levantamento " + std::to_string(*opcoes.levantamento) +
                        " não existe: o arquivo traz " + plural(static_cast<long>(n), "levantamento", "levantamentos") +
                        " (de 1 a " + std::to_string(n) + ")." + kNadaAlterado);
        // The option is 1-based, so index 0 holds survey 1.
        lev = &c.perfis->levantamentos[static_cast<size_t>(*opcoes.levantamento - 1)];
        if (lev->verticais.empty())
            throw Error(localizacao(c.perfis->arquivo, "linha", lev->linha, "Verticais") +
                        ": o levantamento escolhido não tem verticais." + kNadaAlterado);
        r.levantamento = resumoDe(*lev, *opcoes.levantamento);
    }
    // r.medicoes exists only when gaugings are asked for and the file has them, planned at the
    // chosen level.
    if (opcoes.medicoes && c.medicoes)
        r.medicoes = planoMedicoes(c.medicoes->medicoes, opcoes.nivel, c.medicoes->arquivo);
    std::set<int> niveis;
    // The set keeps each distinct curve level once, in ascending order; each level found is
    // replaced as a whole.
    if (opcoes.curvas && c.curvas)
        for (auto& k : c.curvas->curvas) niveis.insert(k.nivel);

    // The hook sees the plan before the database is consulted; false returns a cancelled result
    // with nothing looked up or written.
    if (r.medicoes && hooks.confirmaPlano && !hooks.confirmaPlano(r.medicoes->plano)) {
        r.cancelado = true;
        r.mensagem = "Importação cancelada; nenhum dado foi alterado.";
        return r;
    }

    // An empty plan leaves the station's current measurements as they are, with no delete.
    const bool gravaMedidas = r.medicoes && !r.medicoes->plano.gravar.empty();
    r.medicoesGravadas = gravaMedidas;
    r.niveisCurvas.assign(niveis.begin(), niveis.end());
    if (lev) r.pontos = static_cast<long>(lev->verticais.size());
    // Counts the segments in the chosen levels, which is every curve when curves are imported.
    for (int nv : niveis)
        for (auto& k : c.curvas->curvas) r.curvas += k.nivel == nv;

    // Looked up in a simulation too, so the result can say whether the station would be created; a
    // new station's idEstacao stays 0 then.
    auto existente = dm.estacaoPorCodigo(c.codigo);
    if (!existente && !opcoes.criarEstacao)
        throw Error("A estação de código " + std::to_string(c.codigo) +
                    " não existe no banco de dados." + kNadaAlterado);
    r.estacaoCriada = !existente;
    if (existente) r.idEstacao = existente->IdEstacao;

    if (!opcoes.simulacao) {
        auto& d = dm.db();
        // Commit is reached only when every step below returns; any exception skips it.
        db::Transaction t(d);
        // onde names the step in the error message; it is empty while the station is inserted.
        const char* onde = "";
        try {
            if (!existente) {
                db::Estacao e;
                e.Codigo = c.codigo;
                e.Descricao = opcoes.nomeEstacao.empty()
                                  ? kDescricaoNovaEstacao + std::to_string(c.codigo)
                                  : opcoes.nomeEstacao;
                e.Rio = opcoes.rioEstacao;
                r.idEstacao = dm.insertEstacao(e);
            }
            const double est = static_cast<double>(r.idEstacao);
            if (gravaMedidas) {
                onde = "medições";
                // Replace-all: every measurement of the station is deleted before the plan's rows
                // are inserted.
                d.prepare("DELETE FROM Medida WHERE Estacao = ?").bind(1, est).run();
                auto ins = d.prepare(
                    "INSERT INTO Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade,"
                    " Ponto_obrigatorio) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
                for (auto& g : r.medicoes->plano.gravar) {
                    const Medicao& m = r.medicoes->linhas[g.indice];
                    ins.reset();
                    // The number comes from the plan, possibly renumbered; the date is bound as
                    // ISO text.
                    ins.bind(1, est).bind(2, g.numero).bind(3, m.data.iso());
                    ins.bind(4, *m.cota).bind(5, *m.vazao).bind(6, m.area).bind(7, m.velocidade);
                    ins.run();
                }
            }
            if (lev) {
                onde = "seção transversal";
                // The cross-section is replaced the same way, with verticals inserted in distance
                // order and Perfil NULL.
                d.prepare("DELETE FROM Ponto WHERE Estacao = ?").bind(1, est).run();
                auto ins =
                    d.prepare("INSERT INTO Ponto (Estacao, X, Y, Perfil) VALUES (?, ?, ?, NULL)");
                for (auto& v : verticaisOrdenadas(*lev)) {
                    ins.reset();
                    ins.bind(1, est).bind(2, v.distancia).bind(3, v.cota);
                    ins.run();
                }
            }
            // With no levels the loop does nothing, and c.curvas is read only when levels exist,
            // which requires the table.
            onde = "curvas oficiais";
            for (int nv : niveis) {
                std::vector<curves::CurvaOficial> cs;
                for (auto& k : c.curvas->curvas)
                    if (k.nivel == nv) cs.push_back(curvaOficial(k));
                // Each level is replaced separately with its own segments, in file order.
                curves::substituiCurvasOficiais(d, r.idEstacao, nv, cs);
            }
        } catch (const db::SqlError& e) {
            throw Error("Arquivo \"" + c.arquivo + "\": o banco de dados recusou a gravação (" +
                        onde + ": " + e.what() + ")." + kNadaAlterado);
        }
        t.commit();
    }
    // 100 is reported at the end, in a simulation too.
    if (hooks.progress) hooks.progress(100);

    std::string m = opcoes.simulacao ? "Simulação (nada foi gravado) da estação "
                                     : "Estação ";
    // E.g. "Estação 123 (criada):", or in a simulation "Simulação (nada foi gravado) da estação
    // 123 (seria criada):".
    m += std::to_string(c.codigo) + (r.estacaoCriada ? (opcoes.simulacao ? " (seria criada)" : " (criada)") : "") + ":\n";
    if (r.medicoes) {
        m += "  medições de nível " + std::to_string(opcoes.nivel) + ": " +
             plural(static_cast<long>(r.medicoes->plano.gravar.size()), "importada", "importadas") +
             ", " + plural(static_cast<long>(r.medicoes->plano.pulados.size()), "ignorada", "ignoradas") +
             ", " +
             plural(static_cast<long>(r.medicoes->plano.renumerados.size()), "com número novo", "com número novo");
        // The note appears when the plan writes no rows.
        if (!gravaMedidas) m += " (as medições da estação ficam como estavam)";
        m += "\n";
    }
    if (lev)
        m += "  seção transversal: levantamento " + std::to_string(*opcoes.levantamento) + " de " +
             lev->data.display() + ", " + plural(r.pontos, "ponto", "pontos") + "\n";
    if (!niveis.empty()) {
        m += "  curvas oficiais: " + plural(r.curvas, "trecho", "trechos") +
             (niveis.size() > 1 ? " (níveis" : " (nível");
        bool primeiro = true;
        for (int nv : niveis) {
            // Levels are joined with " e ": {1, 2} gives " (níveis 1 e 2)".
            m += (primeiro ? " " : " e ") + std::to_string(nv);
            primeiro = false;
        }
        m += ")\n";
    }
    r.mensagem = m;
    return r;
}

} // namespace tarvo::import::hidroweb
