#pragma once
// The station and measurement commands of the main window.
class QPushButton;

namespace tarvo::ui {

class TInicial;

// Connects and enables the toolbar buttons BitBtn1 (new station), BitBtn2
// (delete the selected station), the hidden BitBtn3 (edit it) and the menu
// items "&Criar estação", "&Resumo de medições", "E&ditar estação" (also a
// double click on the list) and "R&ios".
void conectarComandosEstacao(TInicial* w);

// The commands themselves, as the main window runs them.
void BitBtn1Click(TInicial* w);          // new station, code typed in the station dialog
void BitBtn2Click(TInicial* w);          // delete the selected station
void BitBtn3Click(TInicial* w);          // edit the selected station
void Estao1Click(TInicial* w);           // new station, code asked first
void Mediesdeestao1Click(TInicial* w);   // measurements of the selected station
void Rios2Click(TInicial* w);            // the rivers dialog

// "&Criar estação" for any main window: asks a free code, then the station
// dialog with it. True when a station was posted.
bool criarEstacaoComCodigo();

// The hidden edit button of the toolbar (created by conectarComandosEstacao).
QPushButton* botaoEditarEstacao(TInicial* w);

} // namespace tarvo::ui
