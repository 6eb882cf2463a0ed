#!/usr/bin/env python3
"""tarvo export workbook and tarvo export extrapolation: the station data
workbook and the extrapolated points, after loading a curve file, read back
with xlrd. Expected values are computed here from the fixture, independently
of the program."""
import math
import os
import statistics
import sqlite3
import tempfile
import unittest
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Decimal

# xlsutil exits, reported as skipped, when xlrd is not installed
from xlsutil import cells, tarvo, xlrd

STATION_ID = 1
CODE = 4321


def fixo(v, d=2, p=7):
    """Two decimals after rounding to seven significant digits, halves away from zero."""
    x = Decimal(v)
    if x != 0:
        x = x.quantize(Decimal(1).scaleb(x.adjusted() - p + 1), rounding=ROUND_HALF_EVEN)
    s = str(x.quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_UP))
    return "0.00" if s == "-0.00" else s


def T(s):
    return ("text", s)


def N(v):
    return ("number", float(v))


# 45 measurements spread over the stage range, near Q = 10·(h/100 − 0.2)^1.5.
MEASUREMENTS = []
for i in range(45):
    numero = i + 1
    cota = 60.0 + 8 * i
    vazao = round(10 * (cota / 100 - 0.2) ** 1.5 * (1 + 0.03 * math.sin(i)), 3)
    data = None if numero == 7 else "%04d-%02d-15" % (1990 + i // 12, i % 12 + 1)
    area = None if numero == 9 else round(5 + cota / 10, 2)
    vel = None if area is None else round(vazao / area, 4)
    MEASUREMENTS.append((numero, data, cota, vazao, area, vel))

SEGMENTS = [
    # condition, selection in Python, parameters
    ("((cota <= 250 and ponto_obrigatorio = 0)  ) or ( estacao = 1 and ponto_obrigatorio = 1  )",
     lambda m: m[2] <= 250, {"ALGORITMO": 1, "H0": 0.20, "K": 10.00, "M": 1.50, "R": 0.99}),
    ("((cota >= 250 and ponto_obrigatorio = 0)  ) or ( estacao = 1 and ponto_obrigatorio = 2  )",
     lambda m: m[2] >= 250, {"ALGORITMO": 2, "GRAU": 2, "PARMPOLI": [-3.0, 0.02, 0.00012]}),
    ("( estacao = 1 and ponto_obrigatorio = 0  ) or ( estacao = 1 and ponto_obrigatorio = 3  )",
     lambda m: True, {"ALGORITMO": 1, "H0": 0.21, "K": 10.50, "M": 1.48, "R": 0.98}),
]


def curve_value(params, h):
    if params["ALGORITMO"] == 1:
        return params["K"] * (h / 100 - params["H0"]) ** params["M"]
    return sum(c * h ** i for i, c in enumerate(params["PARMPOLI"]))


def curve_file(path, segments):
    lines = ["[ESTACAO]", "CODIGO=%d" % CODE, "[CURVAS]", "NTRECHOS=%d" % len(segments)]
    for n, (sql, _, p) in enumerate(segments, start=1):
        lines += ["[CURVA_%d]" % n, "SQL=" + sql, "TIPO=2", "ALGORITMO=%d" % p["ALGORITMO"]]
        if p["ALGORITMO"] == 2:
            lines.append("GRAU=%d" % p["GRAU"])
            lines += ["PARMPOLI%d=%.5f" % (i, c) for i, c in enumerate(p["PARMPOLI"])]
        else:
            lines += ["H0=%.2f" % p["H0"], "K=%.2f" % p["K"], "M=%.2f" % p["M"], "R=%.2f" % p["R"]]
        lines += ["ESPESSURA=2", "COR=clRed"]
    with open(path, "w", encoding="cp1252", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


class Curves(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        cls.data = os.path.join(cls.dir, "dados")
        r = tarvo("init", cls.data)
        assert r.returncode == 0, r.stderr
        db = sqlite3.connect(os.path.join(cls.data, "tarvo.sqlite"))
        db.execute("insert into Rio (IdRio, Nome) values (7, 'Rio Açu')")
        db.execute("insert into Estacao (IdEstacao, Rio, Codigo, Descricao) values (?, 7, ?, 'Ponte Açu')",
                   (STATION_ID, CODE))
        db.executemany(
            "insert into Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio)"
            " values (1, ?, ?, ?, ?, ?, ?, 0)", MEASUREMENTS)
        # A V-shaped section, banks at 900 and 850 cm, bed at 20 cm.
        db.executemany("insert into Ponto (Estacao, X, Y) values (1, ?, ?)",
                       [(0, 900), (30, 20), (70, 20), (100, 850)])
        db.commit()
        db.close()
        cls.curves = os.path.join(cls.dir, "curvas.txt")
        curve_file(cls.curves, SEGMENTS)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_ok(self, *args):
        r = tarvo(*args)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    # ------------------------------------------------------------ workbook

    def test_workbook(self):
        out = os.path.join(self.dir, "dados.xls")
        self.run_ok("export", "workbook", "--data", self.data, "--curves", self.curves, out)
        book = xlrd.open_workbook(out)
        self.assertEqual(book.biff_version, 80)
        # The three sheets as they always were, then the diagnostics.
        self.assertEqual(book.sheet_names(), ["Dados gerais", "Medidas", "Curvas", "Diagnóstico"])
        diag = cells(book.sheet_by_name("Diagnóstico"))
        self.assertEqual(diag[(1, 0)], T("Trecho"))
        self.assertEqual(diag[(1, 17)], T("Avisos"))
        for n, (_, sel, p) in enumerate(SEGMENTS, start=1):
            rows = [m for m in MEASUREMENTS if sel(m)]
            dev = [(curve_value(p, m[2]) - m[3]) / m[3] * 100 for m in rows]
            r = n + 1
            self.assertEqual(diag[(r, 0)], N(n))
            self.assertEqual(diag[(r, 2)], N(len(rows)))
            self.assertAlmostEqual(diag[(r, 13)][1], statistics.fmean(dev), 9)
            self.assertAlmostEqual(diag[(r, 14)][1], statistics.median(abs(d) for d in dev), 9)
            self.assertAlmostEqual(diag[(r, 15)][1], 100 * sum(abs(d) <= 5 for d in dev) / len(dev), 9)
            self.assertAlmostEqual(diag[(r, 16)][1], 100 * sum(abs(d) <= 10 for d in dev) / len(dev), 9)
            if p["ALGORITMO"] == 1:
                sse = sum((math.log(m[3]) - math.log(curve_value(p, m[2]))) ** 2 for m in rows)
                self.assertAlmostEqual(diag[(r, 3)][1], math.sqrt(sse / (len(rows) - 3)), 9)
                self.assertEqual(diag[(r, 7)], N(sum(d > 0 for d in dev)))
                self.assertEqual(diag[(r, 8)], N(sum(d < 0 for d in dev)))
            else:
                self.assertNotIn((r, 3), diag)  # no power-law figures for a polynomial

        cotas = [m[2] for m in MEASUREMENTS]
        vazoes = [m[3] for m in MEASUREMENTS]
        datas = sorted(m[1] for m in MEASUREMENTS if m[1])
        br = lambda iso: "%s/%s/%s" % (iso[8:10], iso[5:7], iso[0:4])
        self.assertEqual(cells(book.sheet_by_name("Dados gerais")), {
            (1, 0): T("Código"), (1, 1): T(str(CODE)),
            (2, 0): T("Estacao"), (2, 1): T("Ponte Açu"),
            (3, 0): T("Rio"), (3, 1): T("Rio Açu"),
            (5, 0): T("Total de medicoes"), (5, 1): T("45"),
            (6, 0): T("Amplitude das cotas"), (6, 1): T("%.2f" % min(cotas)), (6, 2): T("%.2f" % max(cotas)),
            (7, 0): T("Amplitude das vazoes"), (7, 1): T("%.2f" % min(vazoes)), (7, 2): T("%.2f" % max(vazoes)),
            (8, 0): T("Periodo"), (8, 1): T(br(datas[0])), (8, 2): T(br(datas[-1])),
        })

        want = {(1, c): T(t) for c, t in enumerate(["Numero", "Data", "Cota", "Vazao", "Area", "Velocidade"])}
        for i, (numero, data, cota, vazao, area, vel) in enumerate(MEASUREMENTS):
            r = 2 + i
            want[(r, 0)] = T(str(numero))
            want[(r, 1)] = T(br(data) if data else "")
            want[(r, 2)] = N(cota)
            want[(r, 3)] = N(vazao)
            if area is not None:
                want[(r, 4)] = N(area)
                want[(r, 5)] = N(vel)
        self.assertEqual(cells(book.sheet_by_name("Medidas")), want)

        want = {(1, c): T(t) for c, t in enumerate(
            ["Trecho", "Validade", "Cota minima", "Cota maxima", "Vazao minima", "Vazao maxima",
             "Algoritmo", "H0", "k", "m", "R"])}
        for n, (_, select, p) in enumerate(SEGMENTS, start=1):
            rows = [m for m in MEASUREMENTS if select(m)]
            r = n + 1
            want[(r, 0)] = N(n)
            want[(r, 1)] = N(11111111111)
            want[(r, 2)] = N(min(m[2] for m in rows))
            want[(r, 3)] = N(max(m[2] for m in rows))
            want[(r, 4)] = N(min(m[3] for m in rows))
            want[(r, 5)] = N(max(m[3] for m in rows))
            if p["ALGORITMO"] == 1:
                want[(r, 6)] = T("Potencial")
                for c, key in enumerate(["H0", "K", "M", "R"]):
                    want[(r, 7 + c)] = T(fixo(p[key]))
            else:
                want[(r, 6)] = T("Polinomial grau %d" % p["GRAU"])
                for g, coef in enumerate(p["PARMPOLI"]):
                    want[(r, 7 + g)] = T(fixo(coef))
            col = 4 * (n - 1) + 1
            want[(10, col)] = T("Cota")
            want[(10, col + 1)] = T("Vazao")
            want[(10, col + 2)] = T("Desvio")
            for k, m in enumerate(rows, start=1):
                qc = curve_value(p, m[2])
                want[(10 + k, col)] = T(fixo(m[2]))
                want[(10 + k, col + 1)] = T(fixo(m[3]))
                want[(10 + k, col + 2)] = T(fixo((qc - m[3]) / m[3] * 100))
        got = cells(book.sheet_by_name("Curvas"))
        self.assertEqual(got, want)
        self.assertIn((55, 9), got)  # the block of all 45 measurements reaches row 55

    def test_workbook_without_curves(self):
        empty = os.path.join(self.dir, "sem_curvas.txt")
        curve_file(empty, [])
        out = os.path.join(self.dir, "sem_curvas.xls")
        self.run_ok("export", "workbook", "--data", self.data, "--curves", empty, out)
        book = xlrd.open_workbook(out)
        self.assertEqual(cells(book.sheet_by_name("Curvas")), {(1, 0): T("Sem curvas tracadas")})

    def test_workbook_failures(self):
        out = os.path.join(self.dir, "falha.xls")
        with open(out, "wb") as f:
            f.write(b"anterior")
        missing = os.path.join(self.dir, "nao_existe.txt")
        r = tarvo("export", "workbook", "--data", self.data, "--curves", missing, out)
        self.assertEqual(r.returncode, 1, r.stderr)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), b"anterior")  # the older file is untouched
        r = tarvo("export", "workbook", "--data", self.data, out)
        self.assertEqual(r.returncode, 2)

    # ------------------------------------------------------------ extrapolation

    def extrapolate(self, name, *args):
        out = os.path.join(self.dir, name)
        self.run_ok("export", "extrapolation", "--data", self.data, "--curves", self.curves, *args, out)
        book = xlrd.open_workbook(out)
        self.assertEqual(book.biff_version, 80)
        self.assertEqual(book.nsheets, 1)
        return cells(book.sheet_by_index(0))

    def check_points(self, got, first, last):
        """Rows 3..32 hold 30 numeric points with rising stages from first to last."""
        cotas = [got[(r, 1)][1] for r in range(3, 33)]
        self.assertEqual((cotas[0], cotas[-1]), (first, last))
        self.assertEqual(cotas, sorted(cotas))
        for r in range(3, 33):
            for c in range(1, 5):
                self.assertEqual(got[(r, c)][0], "number", (r, c))
        self.assertEqual(max(r for r, c in got), 32)
        self.assertNotIn((0, 0), got)

    def test_logarithmic_extrapolation(self):
        got = self.extrapolate("log.xls", "--segment", "3", "--method", "log", "--to", "600")
        self.assertEqual({k: v for k, v in got.items() if k[0] < 3}, {
            (0, 1): T("Código: %d" % CODE),
            (1, 1): T("Cota"), (1, 2): T("Vazão"), (1, 3): T("Área calculada"), (1, 4): T("Raio hidráulico"),
            (2, 1): T("Algoritmo usado: Logarítmico"),
        })
        self.check_points(got, 412.0, 600.0)
        p = SEGMENTS[2][2]
        for r in range(3, 33):
            h = got[(r, 1)][1]
            self.assertAlmostEqual(got[(r, 2)][1], curve_value(p, h), delta=1e-6 * curve_value(p, h))

    def test_manning_extrapolation(self):
        got = self.extrapolate("manning.xls", "--segment", "3", "--method", "manning", "--to", "700",
                               "--k", "25")
        self.assertEqual(got[(2, 1)], T("Algoritmo usado: Manning"))
        self.assertEqual(got[(2, 3)], T("k=25.00"))
        self.check_points(got, 412.0, 700.0)
        for r in range(3, 33):
            area, fator = got[(r, 3)][1], got[(r, 4)][1]
            self.assertGreater(area, 0)
            self.assertAlmostEqual(got[(r, 2)][1], 25 * fator, delta=1e-9 * max(1, fator))

    def test_stevens_extrapolation(self):
        got = self.extrapolate("stevens.xls", "--segment", "1", "--method", "stevens", "--to", "500")
        self.assertEqual(got[(2, 1)], T("Algoritmo usado: Stevens"))
        self.assertNotIn((2, 3), got)
        self.check_points(got, 244.0, 500.0)

    def test_extrapolation_refused(self):
        out = os.path.join(self.dir, "recusa.xls")
        # Below the segment's highest stage: refused with the method's message.
        r = tarvo("export", "extrapolation", "--data", self.data, "--curves", self.curves,
                  "--segment", "3", "--method", "log", "--to", "300", out)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Cota a ser extrapolada menor que a maior cota das medições", r.stderr)
        self.assertFalse(os.path.exists(out))
        r = tarvo("export", "extrapolation", "--data", self.data, "--curves", self.curves,
                  "--segment", "3", "--method", "manning", "--to", "700", out)
        self.assertEqual(r.returncode, 2)  # Manning needs its K
        self.assertIn("--k", r.stderr)
        r = tarvo("export", "extrapolation", "--data", self.data, "--curves", self.curves,
                  "--segment", "3", "--method", "quadratic", "--to", "700", out)
        self.assertEqual(r.returncode, 2)


if __name__ == "__main__":
    unittest.main()
