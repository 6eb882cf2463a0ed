#!/usr/bin/env python3
"""tarvo table: the rating table of a curve file, as JSON, CSV and .xls (read
back with xlrd), checked against the power law of the curve file computed
here; the refusals; and, when the shared data folder is present, the real
station 37340000 fitted over 1969–1974."""
import csv
import glob
import io
import json
import math
import os
import tempfile
import unittest

from xlsutil import cells, tarvo, xlrd

CODE = "58110002"  # the demo station


def curve_params(path):
    """H0, K, M of every segment of a curve file written with a decimal point."""
    segs, cur = [], None
    with open(path, encoding="cp1252") as f:
        lines = [l.strip() for l in f]
    for line in lines:
        if line.startswith("[CURVA_"):
            cur = {}
            segs.append(cur)
        elif cur is not None and "=" in line:
            k, v = line.split("=", 1)
            if k in ("H0", "K", "M", "ALGORITMO"):
                cur[k] = float(v)
    return segs


def power(p, h):
    return p["K"] * (h / 100 - p["H0"]) ** p["M"]


def printed(q):
    """The discharge as the grid prints it: 3 decimals below 10, 2 below 100, 1 above."""
    for d, top in ((3, 10), (2, 100)):
        r = math.floor(abs(q) * 10 ** d + 0.5) / 10 ** d
        if r < top:
            return math.copysign(r, q)
    return math.copysign(math.floor(abs(q) * 10 + 0.5) / 10, q)


class Table(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dir = cls.tmp.name
        cls.data = os.path.join(cls.dir, "dados")
        r = tarvo("demo", cls.data)
        assert r.returncode == 0, r.stderr
        cls.curves = os.path.join(cls.dir, "curva.crv")
        r = tarvo("fit", "--data", cls.data, "--station", CODE, "--power", "0", "--refine-h0",
                  "--save", cls.curves)
        assert r.returncode == 0, r.stderr
        cls.p = curve_params(cls.curves)[0]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_ok(self, *args):
        r = tarvo("table", "--data", self.data, "--curves", self.curves, *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r

    def assertClose(self, got, want, rel=1e-12):
        self.assertLessEqual(abs(got - want), rel * abs(want), (got, want))

    def test_rows_follow_the_power_law(self):
        t = json.loads(self.run_ok("--format", "json").stdout)
        rows = t["rows"]
        self.assertEqual((t["from_cm"], t["to_cm"], t["step_cm"]), (45, 470, 1))
        self.assertEqual([r["stage_cm"] for r in rows], list(range(45, 471)))
        for r in rows:
            self.assertEqual(r["segment"], 1)
            self.assertClose(r["q"], power(self.p, r["stage_cm"]))
            lo, hi = r["q_conf"]
            plo, phi = r["q_pred"]
            self.assertTrue(plo < lo < r["q"] < hi < phi, r)

    def test_step_range_and_extrapolation(self):
        t = json.loads(self.run_ok("--format", "json", "--step", "25", "--from", "400",
                                   "--extrapolate", "log", "--target", "600").stdout)
        self.assertEqual([r["stage_cm"] for r in t["rows"]], list(range(400, 601, 25)))
        self.assertEqual(t["extrapolation"], {"method": "log", "target_cm": 600, "k": None})
        for r in t["rows"]:
            self.assertEqual(r.get("extrapolated", False), r["stage_cm"] > 470, r)
            self.assertClose(r["q"], power(self.p, r["stage_cm"]))
            self.assertEqual("q_conf" in r, r["stage_cm"] <= 470)

    def test_section_extrapolations_agree_with_tarvo_extrapolate(self):
        # Stevens and Manning read the section at each stage: the table's rows
        # at the 30 stages of the extrapolation command give the same discharges.
        for method, extra in (("stevens", []), ("manning", ["--k", "30"])):
            with self.subTest(method=method):
                r = tarvo("extrapolate", "--data", self.data, "--curves", self.curves, "--segment", "1",
                          "--method", method, "--to", "640", "--json", *extra)
                self.assertEqual(r.returncode, 0, r.stderr)
                points = json.loads(r.stdout)["points"]
                t = json.loads(self.run_ok("--format", "json", "--extrapolate", method, "--target", "640",
                                           *extra).stdout)
                rows = {row["stage_cm"]: row for row in t["rows"]}
                self.assertEqual(max(rows), 640)
                for p in points[1:]:  # the first is the segment's own top, 470 cm
                    self.assertTrue(rows[p["stage"]]["extrapolated"])
                    self.assertClose(rows[p["stage"]]["q"], p["discharge"])
                self.assertNotIn("extrapolated", rows[470])

    def test_grid(self):
        g = json.loads(self.run_ok("--format", "json", "--grid").stdout)["grid"]
        byrow = {r["stage_cm"]: r["q"] for r in g}
        self.assertEqual(byrow[150][3], printed(power(self.p, 153)))
        self.assertEqual(byrow[40][:5], [None] * 5)  # below the lowest stage, 45 cm
        self.assertEqual(byrow[470][1:], [None] * 9)
        for base, qs in byrow.items():
            for c, q in enumerate(qs):
                if q is not None:
                    self.assertEqual(q, printed(power(self.p, base + c)))
        # The CSV grid prints each with its decimals and a decimal comma.
        lines = self.run_ok("--grid").stdout.splitlines()
        self.assertEqual(lines[0], "Cota (cm);+0;+1;+2;+3;+4;+5;+6;+7;+8;+9")
        row = dict((l.split(";")[0], l.split(";")) for l in lines[1:] if l)
        self.assertEqual(row["40"][6], "0,920")
        self.assertRegex(row["150"][4], r"^\d\d,\d\d$")  # between 10 and 100 m³/s
        self.assertRegex(row["460"][1], r"^\d{3},\d$")

    def test_csv_and_xls_files(self):
        rows = json.loads(self.run_ok("--format", "json").stdout)["rows"]
        out = os.path.join(self.dir, "tabela.csv")
        self.run_ok("-o", out)
        with open(out, encoding="utf-8", newline="") as f:
            got = list(csv.reader(f, delimiter=";"))
        self.assertEqual(got[0][:3], ["Cota (cm)", "Vazão (m³/s)", "Trecho"])
        self.assertEqual(len(got) - 1, len(rows))
        for line, r in zip(got[1:], rows):
            self.assertEqual(float(line[0].replace(",", ".")), r["stage_cm"])
            self.assertEqual(float(line[1].replace(",", ".")), r["q"])  # full precision
            self.assertEqual([float(v.replace(",", ".")) for v in line[3:7]], r["q_conf"] + r["q_pred"])

        out = os.path.join(self.dir, "tabela.xls")
        self.run_ok("-o", out)
        book = xlrd.open_workbook(out)
        self.assertEqual(book.sheet_names(), ["Tabela", "Grade"])
        c = cells(book.sheet_by_name("Tabela"))
        self.assertEqual(c[(0, 1)], ("text", "Vazão (m³/s)"))
        for i, r in enumerate(rows, start=1):
            self.assertEqual(c[(i, 0)], ("number", r["stage_cm"]))
            self.assertEqual(c[(i, 1)], ("number", r["q"]))
            self.assertEqual(c[(i, 2)], ("number", 1))
            self.assertEqual([c[(i, k)][1] for k in range(3, 7)], r["q_conf"] + r["q_pred"])
        g = cells(book.sheet_by_name("Grade"))
        row150 = next(i for i in range(1, 100) if g.get((i, 0)) == ("number", 150))
        self.assertEqual(g[(row150, 4)], ("number", printed(power(self.p, 153))))

        # the same sheets as an .xlsx: numbers as numbers, the title row frozen
        import openpyxl
        out = os.path.join(self.dir, "tabela.xlsx")
        self.run_ok("-o", out)
        wb = openpyxl.load_workbook(out)
        self.assertEqual(wb.sheetnames, ["Tabela", "Grade"])
        ws = wb["Tabela"]
        self.assertEqual(ws.freeze_panes, "A2")
        self.assertEqual(ws.cell(1, 2).value, "Vazão (m³/s)")
        for i, r in enumerate(rows, start=2):
            self.assertEqual(ws.cell(i, 1).value, r["stage_cm"])
            self.assertLessEqual(abs(ws.cell(i, 2).value - r["q"]), 1e-15 * r["q"])
        ws = wb["Grade"]
        row150 = next(i for i in range(2, 100) if ws.cell(i, 1).value == 150)
        self.assertEqual(ws.cell(row150, 5).value, printed(power(self.p, 153)))

    def test_refusals(self):
        out = os.path.join(self.dir, "recusa.csv")
        cases = [
            (["--step", "0"], 1, "Passo da tabela inválido"),
            (["--step", "-5"], 1, "Passo da tabela inválido"),
            (["--step", "1.5"], 2, "passo inválido"),
            (["--segments", "2"], 1, "Trecho 2 inexistente"),
            (["--limits", "100"], 1, "informe 0 limite(s)"),
            (["--from", "300", "--to", "200"], 1, "Intervalo de cotas inválido"),
            (["--extrapolate", "log", "--target", "400"], 1, "deve ficar acima da maior cota do trecho 1"),
            (["--extrapolate", "log"], 2, "falta a opção --target"),
            (["--extrapolate", "manning", "--target", "600"], 2, "falta a opção --k"),
            (["--format", "pdf"], 2, "formato desconhecido"),
        ]
        for args, code, text in cases:
            with self.subTest(args=args):
                r = tarvo("table", "--data", self.data, "--curves", self.curves, *args, "-o", out)
                self.assertEqual(r.returncode, code, r.stderr)
                self.assertIn(text, r.stderr)
                self.assertFalse(os.path.exists(out))
        self.assertEqual(glob.glob(os.path.join(self.dir, ".recusa*")), [])
        # An unwritable output: the message names the file, and nothing is left.
        for name in ("nada/t.csv", "nada/t.xls"):
            bad = os.path.join(self.dir, name)
            r = tarvo("table", "--data", self.data, "--curves", self.curves, "-o", bad)
            self.assertEqual(r.returncode, 1)
            self.assertIn("Não foi possível criar o arquivo", r.stderr)
            self.assertIn(bad, r.stderr)
        # An older file under the final name survives a refused run.
        with open(out, "w") as f:
            f.write("antigo")
        tarvo("table", "--data", self.data, "--curves", self.curves, "--step", "0", "-o", out)
        with open(out) as f:
            self.assertEqual(f.read(), "antigo")

    def test_help(self):
        r = tarvo("table", "--help")
        self.assertEqual(r.returncode, 0)
        self.assertIn("cota em cm, vazão em m³/s", r.stdout)
        self.assertIn("--extrapolate log|stevens|manning", r.stdout)

    def test_measurements_csv(self):
        out = os.path.join(self.dir, "medicoes.csv")
        r = tarvo("export", "measurements", "--data", self.data, "--station", CODE, out)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(out, encoding="utf-8", newline="") as f:
            got = list(csv.reader(f, delimiter=";"))
        self.assertEqual(got[0], ["Número", "Data", "Cota (cm)", "Vazão (m³/s)", "Área (m²)",
                                  "Velocidade (m/s)"])
        self.assertEqual(len(got) - 1, 64)
        self.assertRegex(got[1][1], r"^\d\d/\d\d/\d{4}$")
        self.assertTrue(all("." not in v for line in got[1:] for v in line))


SHARED = os.environ.get("TARVO_SHARED_DIR", "")
ZIP = os.path.join(SHARED, "data", "ana_hidroweb_37340000", "raw", "Medicoes_convencionais.zip")


@unittest.skipUnless(SHARED and os.path.exists(ZIP), "no shared data folder")
class RealStation(unittest.TestCase):
    def test_37340000_1969_1974(self):
        with tempfile.TemporaryDirectory() as d:
            data = os.path.join(d, "dados")
            self.assertEqual(tarvo("init", data).returncode, 0)
            r = tarvo("import", "hidroweb", ZIP, "--data", data, "--level", "2", "--no-curves",
                      "--create-station")
            self.assertEqual(r.returncode, 0, r.stderr)
            crv = os.path.join(d, "c.crv")
            r = tarvo("fit", "--data", data, "--station", "37340000", "--power", "0", "--refine-h0",
                      "--date-from", "01/01/1969", "--date-to", "31/12/1974", "--save", crv)
            self.assertEqual(r.returncode, 0, r.stderr)
            p = curve_params(crv)[0]
            r = tarvo("table", "--data", data, "--curves", crv, "--format", "json")
            self.assertEqual(r.returncode, 0, r.stderr)
            rows = json.loads(r.stdout)["rows"]
            self.assertGreater(len(rows), 100)
            for row in rows:
                want = power(p, row["stage_cm"])
                self.assertLessEqual(abs(row["q"] - want), 1e-12 * want, row)
            xls = os.path.join(d, "t.xls")
            r = tarvo("table", "--data", data, "--curves", crv, "-o", xls)
            self.assertEqual(r.returncode, 0, r.stderr)
            c = cells(xlrd.open_workbook(xls).sheet_by_name("Tabela"))
            self.assertEqual([c[(i + 1, 1)][1] for i in range(len(rows))], [r["q"] for r in rows])


if __name__ == "__main__":
    unittest.main()
