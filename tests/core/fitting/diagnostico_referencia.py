#!/usr/bin/python3
"""Reference values of the fit diagnostics for test_diagnostico.cpp.

Independent of the C++ code: plain numpy least squares on the rows, the h0
profile by a dense grid refined with golden sections, the h0 interval by
bisection, the binomial p by exact integer sums (math.comb), the t and F
quantiles from printed tables (t 0.975 with 5 degrees of freedom 2.5705818366,
F 0.95 (1, 5) = t^2). Run: /usr/bin/python3 diagnostico_referencia.py
"""
import math
import numpy as np

cota = np.array([50, 60, 75, 90, 110, 130, 160, 200, 240], float)  # cm
vazao = np.array([2.1, 3.4, 5.9, 8.2, 12.9, 17.1, 26.0, 38.5, 52.0])
H0 = 0.30
n = len(cota)


def t_cdf(q, nu, passos=200000):
    x = np.linspace(0, q, passos + 1)
    f = math.exp(math.lgamma((nu + 1) / 2) - math.lgamma(nu / 2)) / math.sqrt(nu * math.pi) * \
        (1 + x * x / nu) ** (-(nu + 1) / 2)
    h = q / passos
    return 0.5 + h / 3 * (f[0] + f[-1] + 4 * f[1:-1:2].sum() + 2 * f[2:-1:2].sum())


lo, hi = 0.0, 10.0
for _ in range(60):
    mid = (lo + hi) / 2
    if t_cdf(mid, n - 3) < 0.975:
        lo = mid
    else:
        hi = mid
T975_5 = (lo + hi) / 2  # t 0.975 with n - 3 = 6 degrees of freedom
F95_1_5 = T975_5 ** 2
print("t 0.975 (%d) = %.17g" % (n - 3, T975_5))
h = cota / 100.0
y = np.log(vazao)


def reg(h0):
    x = np.log(h - h0)
    m, c = np.polyfit(x, y, 1)
    r = y - (c + m * x)
    return m, c, float(r @ r), x


m, c, sse, x = reg(H0)
print("A = %.17g  N = %.17g" % (math.exp(c), m))
s = math.sqrt(sse / (n - 3))
print("sigma_lnq = %.17g" % s)
qc = np.exp(c) * (h - H0) ** m
dev = (qc - vazao) / vazao * 100
print("desvios", ", ".join("%.17g" % d for d in dev))
print("media = %.17g  mediana|d| = %.17g" % (dev.mean(), np.median(np.abs(dev))))
print("dentro5 = %.17g dentro10 = %.17g" % (np.mean(np.abs(dev) <= 5), np.mean(np.abs(dev) <= 10)))
pos = int((dev > 0).sum()); neg = int((dev < 0).sum()); N = pos + neg
k = min(pos, neg)
p = min(1.0, 2 * sum(math.comb(N, i) for i in range(k + 1)) / 2 ** N)
print("sinais +%d -%d p = %.17g" % (pos, neg, p))
sig = np.sign(dev[np.argsort(cota, kind="stable")]); sig = sig[sig != 0]
runs = 1 + int((sig[1:] != sig[:-1]).sum())
n1, n2 = pos, neg
mu = 2 * n1 * n2 / N + 1
var = 2 * n1 * n2 * (2 * n1 * n2 - N) / (N * N * (N - 1))
z = (runs - mu) / math.sqrt(var)
print("runs %d z = %.17g p = %.17g" % (runs, z, math.erfc(abs(z) / math.sqrt(2))))

# profile of h0: dense grid, then golden sections
hmin = h.min()
grid = hmin - np.geomspace(1e-4, 50, 20001)
f = np.array([reg(g)[2] for g in grid])
i = int(f.argmin())
a, b = grid[i + 1], grid[i - 1]
g = (math.sqrt(5) - 1) / 2
for _ in range(200):
    c1 = b - g * (b - a); c2 = a + g * (b - a)
    if reg(c1)[2] < reg(c2)[2]:
        b = c2
    else:
        a = c1
opt = (a + b) / 2
sse_opt = reg(opt)[2]
print("h0_otimo = %.17g sse* = %.17g" % (opt, sse_opt))
lim = sse_opt * (1 + F95_1_5 / (n - 3))


def cruza(dentro, fora):
    for _ in range(200):
        mid = (dentro + fora) / 2
        if reg(mid)[2] > lim:
            fora = mid
        else:
            dentro = mid
    return dentro


lo = opt - 0.01
while reg(lo)[2] <= lim and hmin - lo < 1e6:
    lo -= (opt - lo)
print("h0_inf = %.17g" % cruza(opt, lo) if reg(lo)[2] > lim else "h0_inf aberto")
quase = hmin - 1e-9
print("h0_sup = %.17g" % cruza(opt, quase) if reg(quase)[2] > lim else "h0_sup aberto")

# bands at 100 cm and 200 cm, at the segment's h0
for hc in (100.0, 200.0):
    xx = math.log(hc / 100 - H0)
    yy = c + m * xx
    xm = x.mean(); sxx = float(((x - xm) ** 2).sum())
    se = s * math.sqrt(1 / n + (xx - xm) ** 2 / sxx)
    sp = s * math.sqrt(1 + 1 / n + (xx - xm) ** 2 / sxx)
    print("faixa %g: conf %.17g %.17g pred %.17g %.17g" % (
        hc, math.exp(yy - T975_5 * se), math.exp(yy + T975_5 * se),
        math.exp(yy - T975_5 * sp), math.exp(yy + T975_5 * sp)))
