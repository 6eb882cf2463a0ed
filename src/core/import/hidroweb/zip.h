#pragma once
// The zip layer of the HidroWeb downloads: a zip of one CSV, or the
// "Medicoes_convencionais.zip" bundle holding one inner zip per table. Zips
// are read in memory (nested ones too); nothing is unpacked to disk.
#include <string>
#include <vector>

namespace tarvo::import::hidroweb {

struct ArquivoInterno {
    std::string nome;   // path through the zips, "externo.zip/interno.zip/tabela.csv"
    std::string bytes;  // the file's contents
};

// True when the bytes start like a zip archive.
bool pareceZip(const std::string& bytes);

// Every file inside a zip (descending into inner .zip files), in archive order.
// `nome` names the zip in the messages. A damaged archive (or inner archive)
// throws tarvo::Error naming it.
std::vector<ArquivoInterno> abreZip(const std::string& bytes, const std::string& nome);

} // namespace tarvo::import::hidroweb
