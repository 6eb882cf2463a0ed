/*
 * A modal dialog inserts a new station or edits a stored one: its code, name and river. inserir or
 * editar loads registro and sets inserindo, and executar then runs the dialog and returns gravado.
 * showEvent refills the fields on every showing and fills the river list through comando.
 * bo_OkClick builds a row from registro plus the fields and inserts or updates it through the data
 * module, and done empties the river list once the dialog closes. carregando_ marks changes made
 * by the code, so that only the user's typing sets codigoDigitado_, which decides whether the code
 * field is read back at all.
 */
#include "ui/entry/TDigitarEstacao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "db/datamodule.h"
#include "entry/cadastro.h"
#include "entry/digitacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

TDigitarEstacao* TDigitarEstacao::instance() {
    static QPointer<TDigitarEstacao> w;
    if (!w) w = new TDigitarEstacao;
    return w;
}

TDigitarEstacao::TDigitarEstacao(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarEstacao");
    setWindowTitle(QStringLiteral("Estação"));
    auto lay = new QVBoxLayout(this);
    auto grade = new QGridLayout;
    EditEstacao = new QLineEdit(this);
    EditEstacao->setObjectName("EditEstacao");
    EditEstacao->setMaxLength(11);
    EditDescricao = new QLineEdit(this);
    EditDescricao->setObjectName("EditDescricao");
    EditDescricao->setMaxLength(30);
    cboRio = new QComboBox(this);
    cboRio->setObjectName("cboRio");
    cboRio->setEditable(false); // typing jumps to the first river starting so
    cboRio->setMinimumContentsLength(30);
    const char* rotulos[] = {"Código da estação", "Nome", "Curso d'água"};
    QWidget* campos[] = {EditEstacao, EditDescricao, cboRio};
    for (int i = 0; i < 3; ++i) {
        auto l = new QLabel(QString::fromUtf8(rotulos[i]), this);
        l->setBuddy(campos[i]);
        grade->addWidget(l, i, 0);
        grade->addWidget(campos[i], i, 1);
    }
    lay->addLayout(grade);
    std::tie(bo_Ok, bo_Cancela) =
        botoesOkCancela(this, lay, QStringLiteral("        &Ok"), QStringLiteral("   &Cancela"));

    // textChanged also fires for setText, so the guard keeps preencher from marking the code as
    // typed.
    connect(EditEstacao, &QLineEdit::textChanged, this, [this] {
        if (!carregando_) codigoDigitado_ = true;
    });
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bo_Cancela, &QPushButton::clicked, this, &TDigitarEstacao::bo_CancelaClick);
}

void TDigitarEstacao::inserir(int64_t codigo) {
    // A fresh default row ensures that no name or river of a previously edited station carries
    // into the insert.
    registro = db::Estacao{};
    registro.Codigo = codigo;
    inserindo = true;
    preencher();
}

void TDigitarEstacao::editar(const db::Estacao& e) {
    registro = e;
    inserindo = false;
    preencher();
}

void TDigitarEstacao::setCodigoSomenteLeitura(bool ro) { EditEstacao->setReadOnly(ro); }

bool TDigitarEstacao::inserirNova(int64_t codigo) {
    inserir(codigo);
    setCodigoSomenteLeitura(false);
    return executar();
}

bool TDigitarEstacao::abrirGravada(int64_t idEstacao, bool codigoEditavel) {
    auto e = app().dm.estacaoPorId(idEstacao);
    // The station is looked up again by id; when it is gone the dialog is not shown.
    if (!e) return false;
    editar(*e);
    setCodigoSomenteLeitura(!codigoEditavel);
    // The result of executar is not returned here; the call reports true whenever the station
    // existed, posted or cancelled.
    executar();
    return true;
}

void TDigitarEstacao::preencher() {
    carregando_ = true;
    // Only the code and the name are set here; the river is chosen later by abrirRios.
    EditEstacao->setText(QString::number(registro.Codigo));
    EditDescricao->setText(qs(registro.Descricao));
    carregando_ = false;
}

// gravado is reset before exec, so it is true afterwards only when bo_OkClick posted during this
// showing.
bool TDigitarEstacao::executar() {
    gravado = false;
    idGravado = 0;
    exec();
    return gravado;
}

void TDigitarEstacao::abrirRios() {
    carregando_ = true;
    cboRio->clear();
    // first the choice of no river, then the rivers by name
    cboRio->addItem(QString::fromUtf8(entry::kRioIndefinido), QVariant());
    if (app().dm.isOpen())
        for (auto& r : app().dm.qu_rio1()) cboRio->addItem(qs(r.Nome), r.IdRio);
    // Index 0 is the no-river entry, which stays selected when registro.Rio is empty.
    int i = 0;
    if (registro.Rio) {
        // The stored key is matched against each item's data. For example, with Rio 7 and no
        // listed river keyed 7, an item "rio 7" keyed 7 is appended and selected, so saving writes
        // 7 back.
        i = cboRio->findData(*registro.Rio);
        if (i < 0) {
            // a river key without its row is kept as it is, not dropped on saving
            cboRio->addItem(QStringLiteral("rio %1").arg(*registro.Rio), *registro.Rio);
            i = cboRio->count() - 1;
        }
    }
    cboRio->setCurrentIndex(i);
    carregando_ = false;
}

void TDigitarEstacao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The flag is reset on each showing, and preencher runs under carregando_, so only what is
    // typed during this showing counts.
    codigoDigitado_ = false;
    preencher();
    if (EditEstacao->isReadOnly()) {
        EditDescricao->setFocus();
    } else {
        EditEstacao->setFocus();
        EditEstacao->selectAll();
    }
    // The river list is filled after the fields, through comando.
    comando(this, [this] { abrirRios(); });
}

void TDigitarEstacao::bo_OkClick() {
    // conferirEstacao receives whether the code was typed and the row's code; any non-empty text
    // blocks the save.
    std::string msg = entry::conferirEstacao(codigoDigitado_, registro.Codigo);
    if (!msg.empty()) {
        mostrarErro(this, QStringLiteral("Erro!"), qs(msg));
        return;
    }
    db::Estacao e = registro;
    // When the code was not typed, the field is not parsed and registro.Codigo from inserir or
    // editar is kept.
    if (codigoDigitado_) {
        auto c = entry::lerCodigoEstacao(ss(EditEstacao->text()));
        if (!c) {
            mostrarErro(this, QStringLiteral("Erro"),
                        qs(entry::mensagemCodigoInvalido(ss(EditEstacao->text()))));
            EditEstacao->setFocus();
            EditEstacao->selectAll();
            return;
        }
        e.Codigo = *c;
    }
    e.Descricao = ss(EditDescricao->text());
    QVariant rio = cboRio->currentData();
    // The no-river item holds an invalid QVariant, which becomes an empty Rio; any other item
    // gives its key as a double.
    e.Rio = rio.isValid() ? std::optional<double>(rio.toDouble()) : std::nullopt;
    try {
        if (inserindo)
            e.IdEstacao = app().dm.insertEstacao(e);
        else
            app().dm.updateEstacao(e);
    } catch (const db::PostError& err) {
        // the post is abandoned; what was typed stays so the code can be corrected
        mostrarErro(this, qs(err.caption()), QString::fromUtf8(err.what()));
        return;
    }
    // registro takes the posted row and inserindo turns false, so a later OK on the same instance
    // updates this row instead of inserting it again.
    registro = e;
    inserindo = false;
    gravado = true;
    idGravado = e.IdEstacao;
    accept();
}

void TDigitarEstacao::bo_CancelaClick() { reject(); }

// done runs on both accept and reject, after bo_OkClick has already read the combo; the list is
// cleared under carregando_ so that the clearing counts as no change.
void TDigitarEstacao::done(int r) {
    // Cancel abandons the insert or edit; closing closes the river list
    QDialog::done(r);
    carregando_ = true;
    cboRio->clear();
    carregando_ = false;
}

} // namespace tarvo::ui
