/*
 * A modal dialog inserts a station's measurements one after another, or edits one stored
 * measurement. The caller sets modo and either idEstacao or idMedida, then calls executar, which
 * loads registro and the six fields through iniciarInsercao or iniciarEdicao. Each field's
 * textChanged marks it in digitado_, and OK is enabled only when every field is marked. bo_OkClick
 * parses the texts with entry::lerMedida and posts the row through the data module, counting it in
 * gravados. Insert mode then starts a blank row at once, while edit mode accepts.
 */
#include "ui/entry/TDigitarMedicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/datamodule.h"
#include "entry/digitacao.h"
#include "ui/entry/EntradaComum.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

TDigitarMedicao* TDigitarMedicao::instance() {
    static QPointer<TDigitarMedicao> w;
    if (!w) w = new TDigitarMedicao;
    return w;
}

TDigitarMedicao::TDigitarMedicao(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarMedicao");
    setWindowTitle(QStringLiteral("Lançamento de Medidas"));
    auto lay = new QVBoxLayout(this);
    auto grade = new QGridLayout;
    // Both arrays must follow the field order of the entry::cm indexes; the loop takes element i
    // for field i, and cmData selects the date field.
    const char* nomes[] = {"EditNumero", "EditData", "EditCota", "EditVazao", "EditArea",
                           "EditVelocidade"};
    QLineEdit** edits[] = {&EditNumero, &EditData, &EditCota, &EditVazao, &EditArea,
                           &EditVelocidade};
    for (int i = 0; i < entry::cmTotal; ++i) {
        auto e = new QLineEdit(this);
        e->setObjectName(nomes[i]);
        // The date gets 10 characters, the length of "dd/mm/aaaa". The numeric fields get 20
        // characters and are right-aligned.
        e->setMaxLength(i == entry::cmData ? 10 : 20);
        if (i != entry::cmData) e->setAlignment(Qt::AlignRight);
        *edits[i] = e;
        auto l = new QLabel(QString::fromUtf8(entry::nomeCampoMedida(i)), this);
        l->setBuddy(e);
        grade->addWidget(l, i, 0);
        grade->addWidget(e, i, 1);
        // Text set by the code is ignored under carregando_; only the user's typing marks a field.
        connect(e, &QLineEdit::textChanged, this, [this, i] {
            if (carregando_) return;
            digitado_[i] = true;
            atualizarOk();
        });
    }
    EditData->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    lay->addLayout(grade);
    bo_Ok = botaoOk(this, lay, QStringLiteral("         &Ok"));
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
}

// campo must be a valid field index from 0 to 5; the array is indexed without a check.
QLineEdit* TDigitarMedicao::edit(int campo) const {
    QLineEdit* e[] = {EditNumero, EditData, EditCota, EditVazao, EditArea, EditVelocidade};
    return e[campo];
}

void TDigitarMedicao::atualizarOk() {
    bool todos = true;
    // OK is enabled only if all six flags are true.
    for (bool d : digitado_) todos = todos && d;
    bo_Ok->setEnabled(todos);
}

void TDigitarMedicao::iniciarInsercao() {
    registro = db::Medida{};
    registro.Estacao = static_cast<double>(idEstacao);
    // The fields are cleared under carregando_, so the clearing does not mark them as typed.
    carregando_ = true;
    for (int i = 0; i < entry::cmTotal; ++i) edit(i)->clear();
    carregando_ = false;
    setWindowTitle(QStringLiteral("Inserir medição"));
    // All flags are then false, which disables OK until every field has been typed.
    for (bool& d : digitado_) d = false;
    atualizarOk();
    EditNumero->setFocus();
}

bool TDigitarMedicao::iniciarEdicao() {
    auto m = app().dm.medidaPorId(idMedida);
    if (!m) return false;
    registro = *m;
    // The stored values are turned into texts using the current decimal separator, the same
    // separator lerMedida parses with.
    auto t = entry::textosMedida(registro, separadorDecimal());
    carregando_ = true;
    for (int i = 0; i < entry::cmTotal; ++i) edit(i)->setText(qs(t.textos[i]));
    carregando_ = false;
    setWindowTitle(QStringLiteral("Editar medição"));
    // An edited row starts with every field marked, so OK works without retyping anything.
    for (bool& d : digitado_) d = true;
    atualizarOk();
    (EditNumero->isEnabled() ? EditNumero : EditData)->setFocus();
    return true;
}

void TDigitarMedicao::executar() {
    gravados = 0;
    if (modo == Modo::Editar) {
        if (!iniciarEdicao()) {
            // The error goes to the parent window because the dialog itself is never shown in this
            // case.
            mostrarErro(parentWidget(), QStringLiteral("Erro"),
                        QStringLiteral("Não encontrou registro"));
            return;
        }
    } else {
        iniciarInsercao();
    }
    exec();
}

void TDigitarMedicao::bo_OkClick() {
    // A call made while OK is disabled does nothing, so an incomplete row is never parsed.
    if (!bo_Ok->isEnabled()) return;
    entry::MedidaDigitada t;
    for (int i = 0; i < entry::cmTotal; ++i) t.textos[i] = ss(edit(i)->text());
    db::Medida m = registro;
    // lerMedida fills m from the texts. An error names the field to reselect and leaves registro
    // unchanged.
    if (auto erro = entry::lerMedida(t, separadorDecimal(), m)) {
        mostrarErro(this, qs(erro->caption), qs(erro->mensagem));
        edit(erro->campo)->setFocus();
        edit(erro->campo)->selectAll();
        return; // nothing is posted
    }
    try {
        if (modo == Modo::Inserir)
            m.Id_medida = app().dm.insertMedida(m);
        else
            app().dm.updateMedida(m);
    } catch (const db::PostError& err) {
        // the row is cancelled and the dialog closed
        mostrarErro(this, qs(err.caption()), QString::fromUtf8(err.what()));
        reject();
        return;
    }
    // gravados counts the posts of this showing. In insert mode it can exceed 1 before the dialog
    // closes.
    ++gravados;
    if (modo == Modo::Inserir) {
        iniciarInsercao(); // the next measurement at once
    } else {
        registro = m;
        accept();
    }
}

} // namespace tarvo::ui
