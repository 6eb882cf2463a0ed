#!/usr/bin/env python3
"""The exported files open in LibreOffice: each is converted to CSV, one file
per sheet, by LibreOffice itself and the texts and numbers are compared.
Skipped when LibreOffice is not installed."""
import csv
import glob
import os
import shutil
import subprocess
import tempfile
import unittest

TARVO = os.environ.get("TARVO", "tarvo")
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")


def tarvo(*args):
    r = subprocess.run([TARVO, *args], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    return r


def libreoffice_sheets(path, workdir):
    """{sheet name: rows} as LibreOffice reads the file (UTF-8 CSV, all sheets)."""
    profile = "file://" + os.path.join(workdir, "lo-profile")
    outdir = os.path.join(workdir, "csv")
    os.makedirs(outdir, exist_ok=True)
    subprocess.run(
        [SOFFICE, "-env:UserInstallation=" + profile, "--headless", "--convert-to",
         "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
         "--outdir", outdir, path],
        capture_output=True, text=True, timeout=300, check=True)
    stem = os.path.splitext(os.path.basename(path))[0]
    sheets = {}
    for f in glob.glob(os.path.join(outdir, stem + "-*.csv")):
        name = os.path.basename(f)[len(stem) + 1:-4]
        with open(f, encoding="utf-8", newline="") as fh:
            sheets[name] = list(csv.reader(fh))
    return sheets


@unittest.skipUnless(SOFFICE, "LibreOffice is not installed")
class OpensInLibreOffice(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.data = os.path.join(self.dir, "dados")
        tarvo("demo", self.data)

    def tearDown(self):
        self.tmp.cleanup()

    def test_measurement_export(self):
        out = os.path.join(self.dir, "medicoes.xls")
        tarvo("export", "measurements", "--data", self.data, "--station", "58110002", out)
        sheets = libreoffice_sheets(out, self.dir)
        self.assertEqual(list(sheets), ["Sheet1"])
        rows = sheets["Sheet1"]
        self.assertEqual(rows[1], ["", "Número", "Cota", "Vazão", "Área", "Velocidade", "Data"])
        self.assertEqual(len(rows), 2 + 64)  # the demo station's 64 measurements
        first = rows[2]
        self.assertEqual(first[1], "1")
        self.assertRegex(first[6], r"^\d\d/\d\d/\d{4}$")
        float(first[2]), float(first[3])

    def test_station_workbook(self):
        curves = os.path.join(self.dir, "curvas.txt")
        with open(curves, "w", encoding="cp1252", newline="\r\n") as f:
            f.write("[ESTACAO]\nCODIGO=58110002\n[CURVAS]\nNTRECHOS=1\n[CURVA_1]\n"
                    "SQL=( estacao = 1 and ponto_obrigatorio = 0  ) or ( estacao = 1 and ponto_obrigatorio = 1  )\n"
                    "ALGORITMO=1\nH0=0.35\nK=38.5\nM=1.62\nR=0.99\nESPESSURA=2\nCOR=clRed\n")
        out = os.path.join(self.dir, "dados.xls")
        tarvo("export", "workbook", "--data", self.data, "--curves", curves, out)
        sheets = libreoffice_sheets(out, self.dir)
        self.assertEqual(sorted(sheets), ["Curvas", "Dados gerais", "Medidas"])
        self.assertEqual(sheets["Dados gerais"][1][:2], ["Código", "58110002"])
        self.assertEqual(sheets["Medidas"][1], ["Numero", "Data", "Cota", "Vazao", "Area", "Velocidade"])
        self.assertEqual(len(sheets["Medidas"]), 2 + 64)
        curvas = sheets["Curvas"]
        self.assertEqual(curvas[2][:2], ["1", "11111111111"])
        self.assertEqual(curvas[2][6:11], ["Potencial", "0.35", "38.50", "1.62", "0.99"])
        self.assertEqual(curvas[10][1:4], ["Cota", "Vazao", "Desvio"])
        self.assertEqual(len(curvas), 11 + 64)  # one deviation row per measurement


if __name__ == "__main__":
    unittest.main()
