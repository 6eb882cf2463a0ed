// Curve defaults per segment: the edit dialog's checks, insert-or-update, delete.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/fitting/TfrmDefaultCurvas.h"
#include "ui/shell/AppContext.h"

using namespace tarvo;
using namespace tarvo::ui;

// Qt runs these slots in declaration order, and later tests depend on the segment 3 default saved
// by the first.
class TestCurveDefaults : public QObject {
    Q_OBJECT
    test::TempDir dir;
private slots:
    void initTestCase() { app().dm.open(dir.path()); }
    void okChecksAlgorithmAndDegree();
    void insertingAnExistingSegmentUpdatesIt();
    void deleteAsksFirst();
};

// Segment 3 starts with colour 16777215 and algorithm 0, which means none chosen. The parameter
// label follows the combo box: "Parâmetro" with no algorithm, "Grau" at index 1 and "h0 (cm)" at
// index 0.
void TestCurveDefaults::okChecksAlgorithmAndDegree() {
    TfrmDadosDefaultCurva dlg;
    dlg.preparar(db::CurvaDefault{3, 16777215, 0, 0}, true);
    QCOMPARE(dlg.lblParm->text(), QString("Parâmetro"));
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    dlg.bo_OkClick();
    QCOMPARE(m.text, QString("Deve ser selecionado um algoritmo para o trecho"));
    QCOMPARE(m.caption, QString("Erro"));
    QVERIFY(!dlg.gravado);

    dlg.cboAlgoritmo->setCurrentIndex(1);
    QCOMPARE(dlg.lblParm->text(), QString("Grau"));
    // Both ends just outside the 1..8 range are refused, and nothing is saved.
    for (const char* grau : {"0", "9"}) {
        dlg.edtParm->setText(grau);
        test::Mensagem m2;
        test::responderMensagem(&m2, QMessageBox::Ok);
        dlg.bo_OkClick();
        QCOMPARE(m2.text, QString("O grau para o algoritmo polinomial deve estar entre 1 e 8"));
        QVERIFY(!dlg.gravado);
    }
    dlg.cboAlgoritmo->setCurrentIndex(0);
    QCOMPARE(dlg.lblParm->text(), QString("h0 (cm)"));
    dlg.edtParm->setText("-40"); // a power-law h0 is taken as typed
    dlg.bo_OkClick();
    QVERIFY(dlg.gravado);
    // Combo index 0 is saved as Algoritmo 1 (power law).
    auto c = app().dm.curvaDefault(3);
    QVERIFY(c);
    QCOMPARE(c->Algoritmo, 1.0);
    QCOMPARE(c->Parm, -40.0);
    QCOMPARE(c->Cor, 16777215.0); // never chosen: white
}

// The defaults folder already holds segment 3, so inserting segment 3 again updates that row
// instead of adding one. The list still has one entry, now holding the polynomial of degree 4.
void TestCurveDefaults::insertingAnExistingSegmentUpdatesIt() {
    TfrmDefaultCurvas w;
    // The handler fills the edit dialog that Inserirtrecho1Click opens modally and confirms it.
    // The segment field must be editable when inserting.
    test::quandoModal([](QWidget* m) {
        auto d = qobject_cast<TfrmDadosDefaultCurva*>(m);
        QVERIFY(d);
        QVERIFY(d->edtTrecho->isEnabled());
        d->edtTrecho->setValue(3);
        d->cboAlgoritmo->setCurrentIndex(1);
        d->edtParm->setText("4");
        d->bo_OkClick();
    });
    test::guardaModais(8000);
    w.Inserirtrecho1Click();
    auto all = app().dm.curvasDefault();
    QCOMPARE(all.size(), size_t(1));
    QCOMPARE(all[0].Algoritmo, 2.0);
    QCOMPARE(all[0].Parm, 4.0);
    QCOMPARE(w.lstTrechos->topLevelItemCount(), 1);
    // Column 1 describes the algorithm, formatted as "Polinomial, grau 4".
    QCOMPARE(w.lstTrechos->topLevelItem(0)->text(1), QString("Polinomial, grau 4"));
}

// Adding segment 7 next to the stored segment 3 gives two rows, and row 1 is segment 7.
void TestCurveDefaults::deleteAsksFirst() {
    app().dm.salvarCurvaDefault(db::CurvaDefault{7, 255, 1, 10});
    TfrmDefaultCurvas w;
    w.reabrir();
    QCOMPARE(w.lstTrechos->topLevelItemCount(), 2);
    w.lstTrechos->setCurrentItem(w.lstTrechos->topLevelItem(1));
    test::Mensagem m;
    // Answering No leaves both defaults in place.
    test::responderMensagem(&m, QMessageBox::No);
    w.Deletartrecho1Click();
    QCOMPARE(m.text, QString("Confirma remoção de valores default para trecho?"));
    QCOMPARE(m.caption, QString("Confirmar"));
    QCOMPARE(app().dm.curvasDefault().size(), size_t(2));
    // With Yes the deletion goes through; no record is needed, so the pointer is null.
    test::responderMensagem(nullptr, QMessageBox::Yes);
    w.Deletartrecho1Click();
    QCOMPARE(app().dm.curvasDefault().size(), size_t(1));
    QVERIFY(!app().dm.curvaDefault(7));
}

QTEST_MAIN(TestCurveDefaults)
#include "test_curve_defaults.moc"
