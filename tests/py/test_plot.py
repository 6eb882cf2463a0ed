#!/usr/bin/env python3
"""tarvo plot: the analysis chart of a curve file (or of a station's
measurements) as PNG, SVG and PDF, checked with readers of our own: the PNG
header for the size, an XML parser for the SVG, and poppler's pdftoppm for
the PDF page, whose pixels must show the measurements and the curves."""
import os
import shutil
import struct
import subprocess
import unittest
import xml.etree.ElementTree as ET

import test_xls_curves as base  # its fixture; exits as skipped without xlrd
from xlsutil import tarvo


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", head[:8]
    return struct.unpack(">II", head[16:24])


def ppm_pixels(path):
    """(width, height, bytes) of a binary PPM."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6"
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + 3 * w * h]


def count(pixels, test):
    return sum(1 for i in range(0, len(pixels), 3) if test(pixels[i], pixels[i + 1], pixels[i + 2]))


def red(r, g, b):
    return r > 180 and g < 90 and b < 90


def dark(r, g, b):
    return r < 80 and g < 80 and b < 80


class Plot(base.Curves):
    def plot(self, name, *args):
        out = os.path.join(self.dir, name)
        r = tarvo("plot", "--data", self.data, "--out", out, *args)
        self.assertEqual(r.returncode, 0, r.stderr)
        return out

    def test_png_svg_pdf(self):
        png = self.plot("curvas.png", "--curves", self.curves, "--width", "800", "--height", "500")
        self.assertEqual(png_size(png), (800, 500))
        self.assertEqual(png_size(self.plot("medicoes.png", "--station", str(base.CODE))), (1000, 700))
        self.assertEqual(png_size(self.plot("log.png", "--curves", self.curves, "--log")), (1000, 700))

        svg = self.plot("curvas.svg", "--curves", self.curves, "--width", "900", "--height", "600")
        root = ET.parse(svg).getroot()
        self.assertTrue(root.tag.endswith("svg"))
        self.assertEqual(root.get("viewBox"), "0 0 900 600")
        self.assertEqual(root.get("width"), "238.125mm")  # 900 pixels at 96 per inch
        ns = "{http://www.w3.org/2000/svg}"
        paths = list(root.iter(ns + "path")) + list(root.iter(ns + "polyline"))
        self.assertGreater(len(paths), 20)  # marks and curves drawn as vectors
        self.assertEqual(list(root.iter(ns + "image")), [])
        # the curves of the file are red (COR=clRed)
        styles = " ".join((e.get("stroke") or "") + (e.get("style") or "") for e in root.iter())
        for g in root.iter(ns + "g"):
            styles += " " + (g.get("stroke") or "")
        self.assertIn("#ff0000", styles.lower())

        pdf = self.plot("curvas.pdf", "--curves", self.curves, "--width", "960", "--height", "600")
        if shutil.which("pdftoppm") is None:
            self.skipTest("pdftoppm (poppler-utils) is not installed")
        page = os.path.join(self.dir, "pagina")
        subprocess.run(["pdftoppm", "-r", "96", "-singlefile", pdf, page], check=True)
        w, h, px = ppm_pixels(page + ".ppm")
        self.assertLessEqual(abs(w - 960), 2)
        self.assertLessEqual(abs(h - 600), 2)
        self.assertGreater(count(px, red), 300)   # the three curves
        self.assertGreater(count(px, dark), 300)  # the marks, axes and labels

    def test_refusals(self):
        cases = [
            (["--station", str(base.CODE), "--curves", self.curves], 2),  # both
            ([], 2),                                                      # neither
            (["--station", "abc"], 2),
            (["--station", "999"], 1),                                    # unknown station
            (["--station", str(base.CODE), "--width", "10"], 2),
        ]
        for extra, code in cases:
            out = os.path.join(self.dir, "recusa.png")
            r = tarvo("plot", "--data", self.data, "--out", out, *extra)
            self.assertEqual(r.returncode, code, (extra, r.stderr))
            self.assertFalse(os.path.exists(out), extra)
        r = tarvo("plot", "--data", self.data, "--station", str(base.CODE), "--out",
                  os.path.join(self.dir, "x.gif"))
        self.assertEqual(r.returncode, 2)
        self.assertIn(".png, .svg, .pdf", r.stderr)
        r = tarvo("plot", "--data", self.data, "--station", str(base.CODE), "--out",
                  os.path.join(self.dir, "nao", "existe.png"))
        self.assertEqual(r.returncode, 1)
        self.assertIn("existe.png", r.stderr)


# only the tests of this file
for name in [n for n in dir(base.Curves) if n.startswith("test_")]:
    if getattr(Plot, name) is getattr(base.Curves, name):
        setattr(Plot, name, None)

if __name__ == "__main__":
    unittest.main()
