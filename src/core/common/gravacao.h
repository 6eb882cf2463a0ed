#pragma once
// Whole-file writes that either replace the target completely or leave it as
// it was, also when the process is killed half-way: the content goes to a
// temporary file of a unique name beside the target, is flushed to the disk,
// and is renamed over the target; the folder is flushed after the rename.
//
// The temporary files carry a prefix of their own and the id of the process
// that made them; those left behind by a process that no longer runs (killed,
// or the machine stopped) are removed by the next write to the same folder.
#include <filesystem>
#include <string_view>

namespace tarvo {

inline constexpr std::string_view kPrefixoTemporario = ".tarvo-tmp-";

// Writes `conteudo` as the whole file `alvo`. Raises tarvo::Error
// ("Não foi possível gravar o arquivo ...") and leaves no temporary behind on
// any failure; the target is then untouched.
void GravarArquivo(const std::filesystem::path& alvo, std::string_view conteudo);

// Removes the temporaries of ours in `pasta` whose process no longer runs.
// Returns how many were removed.
int RemoverTemporariosAbandonados(const std::filesystem::path& pasta);

} // namespace tarvo
