#!/usr/bin/env python3
"""Commands killed at any moment leave nothing half-done: an import that
creates its station either lands whole or not at all, a fit with mandatory
points leaves no mandatory-point rows, a killed export leaves no temporary
file once the next one has run. A curve load reads while another process
holds a write transaction."""
import os
import signal
import sqlite3
import subprocess
import tempfile
import time
import unittest

TARVO = os.environ.get("TARVO", "tarvo")
RODADAS = 20


def tarvo(*args):
    return subprocess.run([TARVO, *args], capture_output=True, text=True)


def morto_apos(args, espera):
    """Starts tarvo, kills it after `espera` seconds (if still running)."""
    p = subprocess.Popen([TARVO, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(espera)
    if p.poll() is None:
        p.send_signal(signal.SIGKILL)
    p.wait()
    return p.returncode


def duracao(args):
    t0 = time.monotonic()
    r = tarvo(*args)
    return time.monotonic() - t0, r


def consulta(dados, sql):
    # A connection rolls back what a killed process left in its journal.
    db = sqlite3.connect(os.path.join(dados, "tarvo.sqlite"))
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


class Mortes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.dados = os.path.join(self.dir, "dados")
        r = tarvo("init", self.dados)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tearDown(self):
        self.tmp.cleanup()

    def test_importacao_que_cria_a_estacao(self):
        linhas = 20000
        cop = os.path.join(self.dir, "grande.cop")
        with open(cop, "w") as f:
            f.write("87654321 RIO\n")
            for i in range(1, linhas + 1):
                f.write("%02d/%02d/%d %d %d %.2f 0.5 10.0\n" % (1 + i % 28, 1 + i % 12, 1950 + i % 60, i, 50 + i % 500, 1 + i % 300))
        args = ["import", "cop", cop, "--data", self.dados, "--create-station"]
        # The whole run, timed once on a copy, spreads the kills over it.
        copia = os.path.join(self.dir, "copia")
        tarvo("init", copia)
        tempo, r = duracao(["import", "cop", cop, "--data", copia, "--create-station"])
        self.assertEqual(r.returncode, 0, r.stderr)
        # What a whole import writes (the plan skips the repeated gaugings).
        linhas = consulta(copia, "select count(*) from Medida")[0][0]
        self.assertGreater(linhas, 1000)
        inteiras = 0
        for i in range(RODADAS):
            morto_apos(args, tempo * i / RODADAS)
            est = consulta(self.dados, "select IdEstacao from Estacao where Codigo = 87654321")
            if est:
                n = consulta(self.dados, "select count(*) from Medida where Estacao = %d" % est[0][0])[0][0]
                self.assertEqual(n, linhas, "rodada %d: estação com %d medições" % (i, n))
                inteiras += 1
                db = sqlite3.connect(os.path.join(self.dados, "tarvo.sqlite"))
                db.execute("delete from Medida")
                db.execute("delete from Estacao")  # the next round starts from scratch
                db.commit()
                db.close()
        print("importações mortas: %d de %d chegaram inteiras, as outras não deixaram nada" % (inteiras, RODADAS))

    def test_ajuste_com_pontos_obrigatorios(self):
        db = sqlite3.connect(os.path.join(self.dados, "tarvo.sqlite"))
        db.execute("insert into Estacao (IdEstacao, Codigo, Descricao) values (1, 1234, 'PONTE')")
        for i in range(1, 41):
            h = 40 + 15 * i
            db.execute("insert into Medida (Estacao, Numero, Cota, Vazao, Ponto_obrigatorio) values (1, ?, ?, ?, 0)",
                       (i, h, 7.3 * (h / 100 - 0.2) ** 1.7))
        db.commit()
        db.close()
        args = ["fit", "--data", self.dados, "--station", "1234", "--power", "0"]
        for k in range(10):
            args += ["--mandatory", "%d:%g:999" % (700 + 10 * k, 60 + k)]
        tempo, r = duracao(args)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(consulta(self.dados, "select count(*) from Medida where Ponto_obrigatorio <> 0")[0][0], 0)
        for i in range(RODADAS):
            morto_apos(args, tempo * i / RODADAS)
            forcados = consulta(self.dados, "select count(*) from Medida where Ponto_obrigatorio <> 0")[0][0]
            self.assertEqual(forcados, 0, "rodada %d" % i)
            self.assertEqual(consulta(self.dados, "select count(*) from Medida")[0][0], 40)

    def test_exportacao_morta_nao_deixa_temporario(self):
        r = tarvo("demo", self.dados)
        self.assertEqual(r.returncode, 0, r.stderr)
        est = consulta(self.dados, "select Codigo from Estacao")[0][0]
        saida = os.path.join(self.dir, "saida")
        os.mkdir(saida)
        alvo = os.path.join(saida, "medicoes.xls")
        args = ["export", "measurements", "--data", self.dados, "--station", str(est), alvo]
        tempo, r = duracao(args)
        self.assertEqual(r.returncode, 0, r.stderr)
        for i in range(RODADAS):
            morto_apos(args, tempo * i / RODADAS)
        r = tarvo(*args)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(os.listdir(saida), ["medicoes.xls"])

    def test_curvas_carregam_com_outra_transacao_de_gravacao_aberta(self):
        r = tarvo("demo", self.dados)
        self.assertEqual(r.returncode, 0, r.stderr)
        est = consulta(self.dados, "select Codigo from Estacao")[0][0]
        curvas = os.path.join(self.dir, "c.crv")
        r = tarvo("fit", "--data", self.dados, "--station", str(est), "--power", "0", "--save", curvas)
        self.assertEqual(r.returncode, 0, r.stderr)
        outra = sqlite3.connect(os.path.join(self.dados, "tarvo.sqlite"), isolation_level=None)
        outra.execute("begin immediate")
        outra.execute("update Estacao set Descricao = Descricao")
        try:
            t0 = time.monotonic()
            for cmd in (["fit", "--data", self.dados, "--curves", curvas],
                        ["extrapolate", "--data", self.dados, "--curves", curvas, "--segment", "1",
                         "--method", "log", "--to", "900"]):
                r = tarvo(*cmd)
                self.assertEqual(r.returncode, 0, r.stderr)
            self.assertLess(time.monotonic() - t0, 10)
        finally:
            outra.execute("rollback")
            outra.close()


if __name__ == "__main__":
    unittest.main()
