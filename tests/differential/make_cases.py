#!/usr/bin/env python3
"""Random systems whose zeros and gain are known exactly, for the differential test of numroots.

Every system has integer or dyadic data, so its numerator polynomial
    P(s) = det [[d, c], [-b, sI - A]]
is computed exactly (Gaussian rationals); its roots come from mpmath at 50 digits. Classes:

  proper        d != 0, tol = 0: n zeros, gain d. Some have a small dyadic d, so that the
                zeros are large and the pencil formulation is taken.
  strict        d = 0, c*A^k*b = 0 for k < r-1, tol = 0: n - r zeros, gain c*A^(r-1)*b. The
                data keep the structure in view (b a multiple of e1, A upper Hessenberg, hidden
                only by an upper triangular similarity), so every deflation step is exact.
  strict-mixed  the same systems hidden by a full similarity (integer shears and exactly
                orthogonal dyadic reflectors), with a tolerance well inside the gap between
                rounding and the smallest feedthrough the deflation meets.
  zero          c*(sI - A)^-1*b == 0 (a controllable unobservable part and an uncontrollable
                observable one), structure in view, tol = 0 or any tol: gain 0, no zeros.
  zero-mixed    the same hidden by a full similarity, tol between the rounding residue of the
                feedthroughs (all exactly zero) and 1.

Each case carries power-of-two scalings (ea, eb, eg): A times 2^ea, b times 2^(ea+eb), c times
2^eg, d times 2^(eb+eg). The zeros scale by 2^ea and the gain by 2^(r*ea+eb+eg), exactly; the
scalings keep every nonzero entry (each part of a complex one) normal and every scaled zero
below 2^1020 in magnitude.

Output, one block per case (numbers are exact: shortest round-trip decimals):
  case ID CLASS PATH n TOL        PATH real | cplx (real data on the complex path) | complex
  m  ENTRIES                      (n+1)^2 column-major; re for real data, re im pairs otherwise
  gain RE IM KAPPA R              exact gain of the unscaled system, its condition, r = n - h
  zero RE IM KAPPA                one line per zero (h lines), each followed by
  xy X0 .. Xn Y0 .. Yn            (re im pairs) x and y of the zero, see zero_condition
  scale EA EB EG                  one line per scaling
  end
KAPPA is a first-order condition number: a normwise relative perturbation eps of M and of the
identity descriptor moves the value by about eps*KAPPA (absolute for zeros, relative for gain).
"""
import argparse
import math
import random
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.dps = 50


class G:
    """Gaussian rational."""
    __slots__ = ("re", "im")

    def __init__(self, re=0, im=0):
        self.re = Fraction(re)
        self.im = Fraction(im)

    def __add__(self, o):
        return G(self.re + o.re, self.im + o.im)

    def __sub__(self, o):
        return G(self.re - o.re, self.im - o.im)

    def __mul__(self, o):
        return G(self.re * o.re - self.im * o.im, self.re * o.im + self.im * o.re)

    def __truediv__(self, o):
        den = o.re * o.re + o.im * o.im
        return G((self.re * o.re + self.im * o.im) / den, (self.im * o.re - self.re * o.im) / den)

    def __neg__(self):
        return G(-self.re, -self.im)

    def conj(self):
        return G(self.re, -self.im)

    def zero(self):
        return self.re == 0 and self.im == 0

    def mpc(self):
        return mp.mpc(mp.mpf(self.re.numerator) / self.re.denominator,
                      mp.mpf(self.im.numerator) / self.im.denominator)


ZERO, ONE = G(0), G(1)


def det(m):
    """Exact determinant by elimination (m is copied)."""
    m = [row[:] for row in m]
    k = len(m)
    out = ONE
    for j in range(k):
        p = next((i for i in range(j, k) if not m[i][j].zero()), None)
        if p is None:
            return ZERO
        if p != j:
            m[j], m[p] = m[p], m[j]
            out = -out
        out = out * m[j][j]
        for i in range(j + 1, k):
            if not m[i][j].zero():
                f = m[i][j] / m[j][j]
                for q in range(j, k):
                    m[i][q] = m[i][q] - f * m[j][q]
    return out


def bordered(d, b, c, A, s):
    n = len(b)
    rows = [[d] + c[:]]
    for i in range(n):
        rows.append([-b[i]] + [(s if i == j else ZERO) - A[i][j] for j in range(n)])
    return rows


def numerator(d, b, c, A):
    """Coefficients of P, lowest degree first, by exact interpolation at s = 0..n."""
    n = len(b)
    xs = [G(k) for k in range(n + 1)]
    ys = [det(bordered(d, b, c, A, x)) for x in xs]
    # Newton divided differences, then expand.
    coef = ys[:]
    for j in range(1, n + 1):
        for i in range(n, j - 1, -1):
            coef[i] = (coef[i] - coef[i - 1]) / (xs[i] - xs[i - j])
    poly = [ZERO] * (n + 1)
    for j in range(n, -1, -1):
        # poly := poly*(s - xs[j]) + coef[j]
        new = [ZERO] * (n + 1)
        for i in range(n):
            new[i + 1] = new[i + 1] + poly[i]
            new[i] = new[i] - poly[i] * xs[j]
        new[0] = new[0] + coef[j]
        poly = new
    return poly


def trim(p):
    p = p[:]
    while p and p[-1].zero():
        p.pop()
    return p


def poly_mod(a, b):
    a = a[:]
    while len(a) >= len(b):
        f = a[-1] / b[-1]
        shift = len(a) - len(b)
        for i in range(len(b)):
            a[shift + i] = a[shift + i] - f * b[i]
        a = trim(a)
        if not a:
            break
    return a


def has_multiple_root(p):
    dp = trim([p[i] * G(i) for i in range(1, len(p))])
    a, b = p, dp
    while b:
        a, b = b, poly_mod(a, b)
    return len(a) > 1


def matvec(A, x):
    return [sum((A[i][j] * x[j] for j in range(len(x))), ZERO) for i in range(len(A))]


def markov(b, c, A, k):
    x = b
    for _ in range(k):
        x = matvec(A, x)
    return sum((c[i] * x[i] for i in range(len(c))), ZERO)


# ---- random data ------------------------------------------------------------------------

class Gen:
    def __init__(self, rng, field):
        self.rng = rng
        self.field = field  # "real" or "complex"

    def num(self, lo=-5, hi=5, zero_p=0.2):
        r = self.rng
        if r.random() < zero_p:
            return ZERO
        re = r.randint(lo, hi)
        im = r.randint(lo, hi) if self.field == "complex" and r.random() < 0.7 else 0
        return G(re, im)

    def nonzero(self, lo=-5, hi=5):
        while True:
            x = self.num(lo, hi, 0.0)
            if not x.zero():
                return x

    def unit_scalar(self):
        """A unit of the ring: +-1 (and +-i for complex data)."""
        opts = [G(1), G(-1)] + ([G(0, 1), G(0, -1)] if self.field == "complex" else [])
        return self.rng.choice(opts)


def similarity_shear(b, c, A, i, j, k):
    """T = I + k e_i e_j^T: A := T^-1 A T, b := T^-1 b, c := c T (exact)."""
    n = len(b)
    # A T: column j += k * column i
    for r in range(n):
        A[r][j] = A[r][j] + k * A[r][i]
    c[j] = c[j] + k * c[i]
    # T^-1 (A T): row i -= k * row j
    for q in range(n):
        A[i][q] = A[i][q] - k * A[j][q]
    b[i] = b[i] - k * b[j]


def similarity_reflector(b, c, A, idx, signs):
    """Q = I - v v^H / 2 on the four coordinates idx, v entries units: exactly unitary and
    dyadic. A := Q^H A Q, b := Q^H b, c := c Q (Q is Hermitian, Q^H = Q)."""
    n = len(b)
    half = G(Fraction(1, 2))

    def q(r, s):
        val = ZERO
        if r in idx and s in idx:
            val = -(signs[idx.index(r)] * signs[idx.index(s)].conj()) * half
        if r == s:
            val = val + ONE
        return val

    Q = [[q(r, s) for s in range(n)] for r in range(n)]
    AQ = [[sum((A[r][t] * Q[t][s] for t in idx), ZERO) if s in idx else A[r][s]
           for s in range(n)] for r in range(n)]
    QAQ = [[sum((Q[r][t] * AQ[t][s] for t in idx), ZERO) if r in idx else AQ[r][s]
            for s in range(n)] for r in range(n)]
    nb = [sum((Q[r][t] * b[t] for t in idx), ZERO) if r in idx else b[r] for r in range(n)]
    nc = [sum((c[t] * Q[t][s] for t in idx), ZERO) if s in idx else c[s] for s in range(n)]
    A[:] = QAQ
    b[:] = nb
    c[:] = nc


def mix_upper(gen, b, c, A):
    """Similarity by an upper unit triangular integer matrix: keeps b's zeros at the bottom,
    c's zeros at the front and the (block) Hessenberg pattern of A."""
    n = len(b)
    for _ in range(2 * n):
        if n < 2:
            return
        i, j = sorted(gen.rng.sample(range(n), 2))
        similarity_shear(b, c, A, i, j, gen.nonzero(-2, 2))


def mix_full(gen, b, c, A):
    n = len(b)
    if n < 2:
        return
    for _ in range(2 * n):
        i, j = gen.rng.sample(range(n), 2)
        similarity_shear(b, c, A, i, j, gen.nonzero(-1, 1))
    if n >= 4:
        for _ in range(gen.rng.randint(1, 3)):
            idx = gen.rng.sample(range(n), 4)
            similarity_reflector(b, c, A, idx, [gen.unit_scalar() for _ in range(4)])
            for _ in range(n):
                i, j = gen.rng.sample(range(n), 2)
                similarity_shear(b, c, A, i, j, gen.nonzero(-1, 1))


def entries_ok(d, b, c, A, limit=2 ** 16):
    for x in [d] + b + c + [a for row in A for a in row]:
        for part in (x.re, x.im):
            if abs(part) > limit:
                return False
            if part.denominator & (part.denominator - 1):
                return False  # not dyadic
    return True


def make_proper(gen, n):
    r = gen.rng
    d = gen.nonzero(-4, 4)
    if r.random() < 0.3:
        d = d * G(Fraction(1, 2 ** r.randint(8, 24)))  # small feedthrough: large zeros
    A = [[gen.num() for _ in range(n)] for _ in range(n)]
    b = [gen.num() for _ in range(n)]
    c = [gen.num() for _ in range(n)]
    return d, b, c, A, None


def make_strict(gen, n, mixed, max_rel=None):
    r = gen.rng
    rel = r.randint(1, n if max_rel is None else min(n, max_rel))
    A = [[gen.num() if i <= j + 1 else ZERO for j in range(n)] for i in range(n)]
    for i in range(1, n):
        A[i][i - 1] = gen.nonzero(-3, 3)
    b = [gen.nonzero()] + [ZERO] * (n - 1)
    c = [ZERO] * (rel - 1) + [gen.nonzero()] + [gen.num() for _ in range(n - rel)]
    mix_upper(gen, b, c, A)
    if mixed:
        mix_full(gen, b, c, A)
    return ZERO, b, c, A, rel


def make_zero(gen, n, mixed, shears=True):
    r = gen.rng
    k = r.randint(0, n)  # states 0..k-1 controllable and unobservable, k..n-1 the others
    A = [[gen.num() if (i < k or j >= k) else ZERO for j in range(n)] for i in range(n)]
    b = [gen.num(zero_p=0.1) if i < k else ZERO for i in range(n)]
    c = [gen.num(zero_p=0.1) if i >= k else ZERO for i in range(n)]
    if shears:
        mix_upper(gen, b, c, A)
    if mixed:
        mix_full(gen, b, c, A)
    return ZERO, b, c, A, None


# ---- exact answers and their conditioning -------------------------------------------------

def mp_matrix(d, b, c, A):
    n = len(b)
    M = mp.matrix(n + 1, n + 1)
    M[0, 0] = d.mpc()
    for i in range(n):
        M[i + 1, 0] = b[i].mpc()
        M[0, i + 1] = c[i].mpc()
        for j in range(n):
            M[i + 1, j + 1] = A[i][j].mpc()
    return M


def fro(M):
    return mp.sqrt(sum(abs(M[i, j]) ** 2 for i in range(M.rows) for j in range(M.cols)))


def zero_condition(M, z):
    """kappa = ||adj(S(z))||_F (||M||_F + sqrt(n)|z|) / |P'(z)|, with S(s) = [[d, c], [-b, sI - A]],
    and x, y with adj(S(z))/P'(z) = x y^T: a perturbation dS moves z by -y^T dS x to first
    order. adj(S(z))/P'(z) is the limit of (w - z) S(w)^-1 as w tends to z."""
    with mp.workdps(max(100, mp.mp.dps + 50)):
        return _zero_condition(M, z)


def _zero_condition(M, z):
    k = M.rows
    n = k - 1
    w = z + mp.mpf(10) ** -70 * (1 + abs(z))
    S = mp.matrix(k, k)
    for i in range(k):
        for j in range(k):
            v = M[i, j]
            if i > 0 and j == 0:
                v = -v
            elif i > 0 and j > 0:
                v = (w if i == j else 0) - v
            S[i, j] = v
    W = mp.inverse(S) * (w - z)  # adj(S(z))/P'(z), of rank one: x y^T with ||x|| = 1
    j = max(range(k), key=lambda q: mp.norm(W[:, q]))
    x = W[:, j] / mp.norm(W[:, j])
    y = [sum(mp.conj(x[i]) * W[i, q] for i in range(k)) for q in range(k)]
    # What the shift away from z leaves in entries that are zero: flushed, since scalings
    # by up to 2^2000 would blow it up.
    ymax = max(abs(v) for v in y)
    x = [v if abs(v) > mp.mpf(10) ** -40 else mp.mpc(0) for v in x]
    y = [v if abs(v) > mp.mpf(10) ** -40 * ymax else mp.mpc(0) for v in y]
    kappa = fro(W) * (fro(M) + mp.sqrt(n) * abs(z))
    return kappa, [x[i] for i in range(k)], y


def refine(coeffs, z):
    """z to 100 digits by Newton's method on the exact polynomial (highest degree first)."""
    with mp.workdps(max(110, mp.mp.dps + 60)):
        z = mp.mpc(z)
        for _ in range(8):
            p, dp = mp.mpc(0), mp.mpc(0)
            for a in coeffs:
                dp = dp * z + p
                p = p * z + a
            if dp == 0:
                break
            z = z - p / dp
    return z


def deflation_trace(M, r):
    """The relative-degree deflation in high precision: the feedthrough after r steps and the
    pivots (magnitudes), for a system with d = c*b = ... = 0."""
    k = M.rows
    d = M[0, 0]
    b = [M[i, 0] for i in range(1, k)]
    c = [M[0, j] for j in range(1, k)]
    A = [[M[i, j] for j in range(1, k)] for i in range(1, k)]
    pivots = []
    tiny = mp.mpf(10) ** -30 * fro(M)
    for _ in range(r):
        h = len(b)
        if h == 0:
            break
        nb = mp.sqrt(sum(abs(x) ** 2 for x in b))
        if nb <= tiny:  # a zero transfer function: b is exhausted
            break
        pivots.append(nb)
        # unitary H with H^H b = |b| e1 (phase of b(0) kept on the pivot: only magnitudes used)
        phase = b[0] / abs(b[0]) if b[0] != 0 else mp.mpc(1)
        v = [x for x in b]
        v[0] = v[0] + phase * nb
        vv = sum(abs(x) ** 2 for x in v)
        H = [[(1 if i == j else 0) - 2 * v[i] * mp.conj(v[j]) / vv for j in range(h)]
             for i in range(h)]
        cH = [sum(c[t] * H[t][j] for t in range(h)) for j in range(h)]
        AH = [[sum(A[i][t] * H[t][j] for t in range(h)) for j in range(h)] for i in range(h)]
        HAH = [[sum(mp.conj(H[t][i]) * AH[t][j] for t in range(h)) for j in range(h)]
               for i in range(h)]
        d = cH[0]
        c = cH[1:]
        b = [HAH[i][0] for i in range(1, h)]
        A = [row[1:] for row in HAH[1:]]
    return d, pivots


def fmt(x):
    return repr(float(x))


def exponent(x):
    """frexp exponent of a nonzero exact dyadic part."""
    return math.frexp(float(x))[1]


def scalings(gen, d, b, c, A, zeros, count):
    """Power-of-two scalings that keep every nonzero part normal and every zero below 2^1020."""
    lo_n, hi_n = -1021, 1024

    def parts(vals):
        es = [exponent(p) for x in vals for p in (x.re, x.im) if p != 0]
        return (min(es), max(es)) if es else None

    ra = parts([a for row in A for a in row])
    rb, rc, rd = parts(b), parts(c), parts([d])
    zmax = max([abs(z) for z in zeros] + [mp.mpf(0)])
    zexp = math.frexp(float(zmax))[1] if zmax > 0 else None

    def interval(rng_):
        if rng_ is None:
            return (-1100, 1100)
        return (lo_n - rng_[0], hi_n - rng_[1])

    ia = interval(ra)
    if zexp is not None:
        ia = (ia[0], min(ia[1], 1020 - zexp))
    ib_abs = interval(rb)      # for ea + eb
    ic = interval(rc)          # for eg
    id_ = interval(rd)         # for eb + eg
    out = []
    r = gen.rng
    tries = 0
    while len(out) < count and tries < 100 * count:
        tries += 1

        def pick(iv):
            lo, hi = max(iv[0], -1100), min(iv[1], 1100)
            if lo > hi:
                return None
            u = r.random()
            if u < 0.3:
                return lo + r.randint(0, 3)
            if u < 0.6:
                return hi - r.randint(0, 3)
            if u < 0.7:
                return r.randint(-8, 8)
            return r.randint(lo, hi)

        ea = pick(ia)
        if ea is None:
            break
        s = pick(ib_abs)
        if s is None:
            continue
        eb = s - ea
        # eg must satisfy ic and eb + eg in id_
        lo, hi = ic
        lo, hi = max(lo, id_[0] - eb), min(hi, id_[1] - eb)
        eg = pick((lo, hi))
        if eg is None or not (lo <= eg <= hi):
            continue
        if ea + s == 0 and ea == 0 and eg == 0:
            continue
        out.append((ea, eb, eg))
    return out


def exact_zeros(P, M, far_factor=None):
    """The roots of the exact numerator P (lowest degree first) with their conditions, or None
    where P has a multiple root or a zero lies near the conditioning limit of double
    precision. With far_factor, a zero beyond far_factor * (1 + ||A||_F) also gets its
    componentwise relative condition (see far_condition) as a fourth member."""
    eps = mp.mpf(2) ** -52
    h = len(P) - 1
    if h >= 2 and has_multiple_root(P):
        return None
    coeffs = [x.mpc() for x in reversed(P)]
    if h == 0:
        zeros = []
    else:
        try:
            zeros = mp.polyroots(coeffs, maxsteps=400 if far_factor is None else 3000,
                                 extraprec=400 if far_factor is None else 4 * mp.mp.prec)
        except mp.NoConvergence:
            return None
        if not isinstance(zeros, list):
            zeros = [zeros]
    zeros = [mp.mpc(z) for z in zeros]
    zeros = [mp.mpc(mp.re(z), 0) if abs(mp.im(z)) < mp.mpf(10) ** -40 * (1 + abs(z)) else z
             for z in zeros]
    # keep the zeros well away from the conditioning limit of double precision
    conds = [zero_condition(M, refine(coeffs, z)) for z in zeros]
    if far_factor is None:
        if any(eps * k[0] > mp.mpf(1e-4) * (1 + abs(z)) for z, k in zip(zeros, conds)):
            return None
        return list(zip(zeros, conds))
    normA = mp.sqrt(sum(abs(M[i, j]) ** 2 for i in range(1, M.rows) for j in range(1, M.rows)))
    out = []
    for z, k in zip(zeros, conds):
        if abs(z) > far_factor * (1 + normA):
            k = k + (far_condition(M, z, k[1], k[2]),)
        elif eps * k[0] > mp.mpf(1e-4) * (1 + abs(z)):
            return None
        out.append((z, k))
    return out


def zero_residue(M):
    """The rounding residue, relative to max|c|, of the feedthroughs (all exactly zero) that
    the deflation of a zero transfer function meets, as for strict_answer."""
    eps = mp.mpf(2) ** -52
    n = M.rows - 1
    _, pivots = deflation_trace(M, n)
    normC = max([abs(M[0, j]) for j in range(1, n + 1)])
    if normC == 0:
        return mp.mpf(0)
    normc2 = mp.sqrt(sum(abs(M[0, j]) ** 2 for j in range(1, n + 1)))
    return eps * (n + sum(fro(M) / p for p in pivots)) * normc2 / normC


def strict_answer(M, b, c, A, rel, gain):
    """For a strictly proper system of relative degree rel with exact gain: the gain's
    condition and the interval (lo, hi) of tolerances between the rounding residue of the
    feedthroughs that are zero and the final one. The residue: each step's reflector comes
    from a b known to about eps*||M|| absolutely, so its direction to eps*||M||/pivot."""
    eps = mp.mpf(2) ** -52
    n = len(b)
    mk = markov(b, c, A, rel - 1)
    assert mk.re == gain.re and mk.im == gain.im
    dfin, pivots = deflation_trace(M, rel)
    normC = max(abs(x) for x in [M[0, j] for j in range(1, n + 1)])
    ratio = abs(dfin) / normC
    normA2 = fro(M)
    gcond = rel + fro(M) / abs(dfin) + sum(normA2 / p for p in pivots[1:])
    normc2 = mp.sqrt(sum(abs(M[0, j]) ** 2 for j in range(1, n + 1)))
    residue = eps * (n + sum(normA2 / p for p in pivots)) * normc2 / normC
    hi = min(mp.mpf(1e-6), ratio / 1000)
    lo = max(mp.mpf(1e-12), 1000 * residue)
    return gcond, lo, hi


def make_case(gen, cls, n, nscale):
    r = gen.rng
    if cls == "proper":
        d, b, c, A, rel = make_proper(gen, n)
    elif cls in ("strict", "strict-mixed"):
        d, b, c, A, rel = make_strict(gen, n, cls == "strict-mixed")
    else:
        d, b, c, A, rel = make_zero(gen, n, cls == "zero-mixed")
    if not entries_ok(d, b, c, A):
        return None
    P = trim(numerator(d, b, c, A))
    M = mp_matrix(d, b, c, A)
    eps = mp.mpf(2) ** -52
    tol = 0.0
    if cls.startswith("zero"):
        if P:
            raise AssertionError("zero class with a nonzero numerator")
        gain, gcond, rel, zeros = ZERO, 1, n, []
        if cls == "zero-mixed":
            # above the rounding residue of the feedthroughs (all exactly zero), as for
            # strict-mixed
            lo = max(mp.mpf(1e-12), 1000 * zero_residue(M))
            if lo >= 1:
                return None
            tol = float(mp.exp(r.uniform(float(mp.log(lo)), 0)))
        elif r.random() < 0.3:
            tol = float(mp.mpf(10) ** -r.uniform(0, 12))
    else:
        h = len(P) - 1
        if h < 0:
            return None
        gain = P[-1]
        if cls == "proper":
            assert h == n and gain.re == d.re and gain.im == d.im
            gcond = 1
            rel = 0
        else:
            assert h == n - rel
            gcond, lo, hi = strict_answer(M, b, c, A, rel, gain)
            if cls == "strict-mixed":
                if hi <= lo * 10:
                    return None
                tol = float(mp.exp(r.uniform(float(mp.log(lo)), float(mp.log(hi)))))
        zeros = exact_zeros(P, M)
        if zeros is None:
            return None
    sc = scalings(gen, d, b, c, A, [z for z, _ in zeros] if zeros else [], nscale)
    return dict(d=d, b=b, c=c, A=A, tol=tol, gain=gain, gcond=gcond, rel=rel, zeros=zeros,
                scales=sc)


# ---- changes of state units ---------------------------------------------------------------
#
# Base systems for the test that numroots' answers belong to the transfer function and not to
# the state units: the driver applies diagonal similarities diag(2^u) (exact) to each and
# compares with the call on the system as written. Kinds (relative degree 0 to 3):
#   units-proper  d != 0 of ordinary size; for n >= 4 half of them hidden behind exactly
#                 orthogonal dyadic reflectors; tol 0 or 1e-8
#   units-strict  the strict class (structure in view), relative degree 1 to 3; tol 0 or 1e-8
#   units-mixed   the same hidden behind exactly orthogonal reflectors (n >= 4); tol 1e-8,
#                 kept where 1e-8 lies well inside the window of strict-mixed
#   units-fixed   the worked examples (UNITS_FIXED), at tol 0 and 1e-8
#   units-zero    the zero class, structure in view, tol 0 or 1e-8; for n >= 4 half of them
#                 instead (without the shears) hidden behind exactly orthogonal reflectors,
#                 tol 1e-8, kept where it lies well above the rounding residue

UNIT_TOLS = (0.0, 1e-8)


def mix_orthogonal(gen, b, c, A):
    for _ in range(gen.rng.randint(1, 3)):
        idx = gen.rng.sample(range(len(b)), 4)
        similarity_reflector(b, c, A, idx, [gen.unit_scalar() for _ in range(4)])


def make_units_case(gen, cls, n):
    r = gen.rng
    kind = cls.split("-", 1)[1]
    tol = r.choice(UNIT_TOLS)
    if kind == "proper":
        d = gen.nonzero(-4, 4)
        A = [[gen.num() for _ in range(n)] for _ in range(n)]
        b = [gen.num() for _ in range(n)]
        c = [gen.num() for _ in range(n)]
        rel = 0
        if n >= 4 and r.random() < 0.5:
            mix_orthogonal(gen, b, c, A)
    elif kind == "zero":
        hidden = n >= 4 and r.random() < 0.5
        d, b, c, A, rel = make_zero(gen, n, False, shears=not hidden)
        if hidden:
            mix_orthogonal(gen, b, c, A)
            tol = 1e-8
    else:
        d, b, c, A, rel = make_strict(gen, n, False, max_rel=3)
        if kind == "mixed":
            mix_orthogonal(gen, b, c, A)
            tol = 1e-8
    if not entries_ok(d, b, c, A):
        return None
    P = trim(numerator(d, b, c, A))
    M = mp_matrix(d, b, c, A)
    if kind == "zero":
        assert not P
        if tol > 0 and 1000 * zero_residue(M) > tol / 10:
            return None  # as for units-mixed: tol well above the rounding residue
        return dict(d=d, b=b, c=c, A=A, tol=tol, gain=ZERO, gcond=1, rel=n, zeros=[], scales=[])
    gain = P[-1]
    gcond = 1
    if rel > 0:
        assert len(P) - 1 == n - rel
        gcond, lo, hi = strict_answer(M, b, c, A, rel, gain)
        if kind == "mixed" and not (lo * 10 <= tol <= hi / 10):
            return None
    zeros = exact_zeros(P, M)
    if zeros is None:
        return None
    return dict(d=d, b=b, c=c, A=A, tol=tol, gain=gain, gcond=gcond, rel=rel, zeros=zeros,
                scales=[])


# ---- zeros far beyond A ---------------------------------------------------------------------
#
# Systems with d small against c*b (or against c*A*b where c*b = 0), whose zeros beyond
# FAR_FACTOR * (1 + ||A||_F) are well conditioned relatively: a relative perturbation eps of
# each entry of M and of the identity descriptor moves them by about eps*KR relatively (KR
# from far_condition, written as a fifth field of their zero lines), while the normwise
# condition of the other classes is useless there. Classes:
#   far        random members: integer data (shears and reflectors for half of them), d an
#              integer times 2^-(20..60), or for a third of them b, c and d scaled apart so
#              that the far zeros reach 2^990; tol 0, or 1e-8 where d is significant with a
#              margin of 4
#   far-fixed  the worked examples, real (real and complex path) and complex, at tol 0 and
#              1e-8; at 1e-8 a feedthrough that the tolerance test drops with a margin of 4
#              leaves the system with d = 0, whose answer is then the one written

FAR_FACTOR = 1e4
FAR_MAX_KR = 30


def far_condition(M, z, x, y):
    """Componentwise relative condition of the zero z: |y|^T (|S| + |z| J) |x| / |z| with
    S = [[d, c], [-b, -A]] and J = diag(0, I), x and y as in zero_condition."""
    k = M.rows
    total = mp.mpf(0)
    for i in range(k):
        for j in range(k):
            a = abs(M[i, j]) + (abs(z) if i == j and i > 0 else 0)
            total += abs(y[i]) * a * abs(x[j])
    return total / abs(z)


def feedthrough_decision(M, tol):
    """+1 where the tolerance test keeps d with a margin of 4, -1 where it drops it with that
    margin, 0 in between (normA = max|A| + 1, as the test measures it)."""
    k = M.rows
    normA = max([abs(M[i, j]) for i in range(1, k) for j in range(1, k)] + [0]) + 1
    normB = max([abs(M[i, 0]) for i in range(1, k)] + [0])
    normC = max([abs(M[0, j]) for j in range(1, k)] + [0])
    thr = tol * normB * normC / normA
    if abs(M[0, 0]) > 4 * thr:
        return 1
    if abs(M[0, 0]) * 4 < thr:
        return -1
    return 0


def far_answer(d, b, c, A, tol):
    """The exact answer of a far case at tol, or None (see the class notes)."""
    n = len(b)
    M = mp_matrix(d, b, c, A)
    if tol > 0:
        decision = feedthrough_decision(M, tol)
        if decision == 0:
            return None
        if decision < 0:
            d = ZERO
            M = mp_matrix(d, b, c, A)
    P = trim(numerator(d, b, c, A))
    if not P:
        return dict(gain=ZERO, gcond=1, rel=n, zeros=[])
    gain = P[-1]
    if max(abs(gain.re), abs(gain.im)) > sys.float_info.max:
        return None  # the gain itself is no double
    rel = n - (len(P) - 1)
    gcond = 1
    if rel > 0:
        try:
            gcond, _, _ = strict_answer(M, b, c, A, rel, gain)
        except ZeroDivisionError:  # entries too far apart for the trace's zero test
            gcond = rel + 1
    try:
        with mp.workdps(60 + digit_spread(M)):
            zeros = exact_zeros(P, M, far_factor=FAR_FACTOR)
    except ZeroDivisionError:  # the condition's shifted matrix came out singular
        return None
    if zeros is None or any(len(k) == 4 and k[3] > FAR_MAX_KR for _, k in zeros):
        return None
    return dict(gain=gain, gcond=gcond, rel=rel, zeros=zeros)


def digit_spread(M):
    """Decimal digits between the smallest and the largest nonzero entry of M."""
    mags = [abs(M[i, j]) for i in range(M.rows) for j in range(M.cols) if M[i, j] != 0]
    return int(mp.log10(max(mags) / min(mags))) + 1 if mags else 0


def make_far_case(gen, n, nscale):
    r = gen.rng
    A = [[gen.num() for _ in range(n)] for _ in range(n)]
    b = [gen.num() for _ in range(n)]
    c = [gen.num() for _ in range(n)]
    if n >= 2 and r.random() < 0.2:  # c*b = 0: two far zeros, +-sqrt(-c*A*b/d)
        b = [gen.nonzero()] + [ZERO] * (n - 1)
        c[0] = ZERO
    if r.random() < 0.5:
        mix_full(gen, b, c, A)
    if not entries_ok(ZERO, b, c, A):
        return None
    lead = markov(b, c, A, 0)
    if lead.zero():
        lead = markov(b, c, A, 1)
    if lead.zero():
        return None
    d = gen.nonzero(-4, 4)
    if r.random() < 0.35:
        kd = r.randint(20, 300)
        kb, kc = r.randint(0, 340), r.randint(0, 340)
        if kd + kb + kc > 980:
            return None
        b = [x * G(Fraction(2) ** kb) for x in b]
        c = [x * G(Fraction(2) ** kc) for x in c]
    else:
        kd = r.randint(20, 60)
    d = d * G(Fraction(1, 2 ** kd))
    tol = 0.0 if r.random() < 0.7 else 1e-8
    ans = far_answer(d, b, c, A, tol)
    if ans is None:
        return None
    if tol > 0 and ans["rel"] > 0:
        tol = 0.0  # only the significant-d answers of random members at tol > 0
        ans = far_answer(d, b, c, A, tol)
        if ans is None:
            return None
    sc = scalings(gen, d, b, c, A, [z for z, _ in ans["zeros"]], nscale)
    return dict(d=d, b=b, c=c, A=A, tol=tol, scales=sc, **ans)


def rows_to_system(rows):
    """[d c; b A] given by rows of Python numbers (complex allowed), exactly."""
    def g(x):
        x = complex(x)
        return G(Fraction(x.real), Fraction(x.imag))
    n = len(rows) - 1
    d = g(rows[0][0])
    c = [g(rows[0][j]) for j in range(1, n + 1)]
    b = [g(rows[i][0]) for i in range(1, n + 1)]
    A = [[g(rows[i][j]) for j in range(1, n + 1)] for i in range(1, n + 1)]
    return d, b, c, A


FAR_FIXED = [
    [[0.001, 100], [100, -1]],
    [[1, 1e4], [1e4, -1]],
    [[1e-15, 1], [1, 0]],
    [[1e-17, 1], [1, 0]],
    [[1, 1e200], [1e100, 1]],
    [[1.543507639403937e-10, -3.012684427784292e+20],
     [-1.6761215197918976e-20, -0.834751573333258]],
    [[1e-12, 1, 1, 1], [1, -1, 0, 0], [1, 0, -2, 0], [1, 0, 0, -3]],
    [[1, 1e6], [1e6, -1]],
    [[1e100, 1e55], [1e55, 1]],
    [[1e300, 1e155], [1e155, 1]],
    [[1e-300, 1e300], [1e300, 1]],  # the zero 1 - 1e900 is beyond the doubles
    [[0.001j, 100], [100j, -1 + 2j]],
    [[1e-12 + 1e-12j, 1, 1j, 1], [1, -1, 0, 0], [1j, 0, -2, 0], [1, 0, 0, -3 + 1j]],
    [[1e-17j, 1 + 1j], [1 - 1j, 2j]],
]


# The worked examples of changes of units: the system as written and its changes of units
# (exponents u of T = diag(2^u)). The second is the power-of-two twin of
# [0 1 1e-12; 1 -1 0; 1e12 0 -2], whose own normwise bounds are too wide to check.
UNITS_FIXED = [
    ([[0, 1, 1, 1], [1, -1, 0, 0], [1, 0, -2, 0], [1, 0, 0, -3]], [[0, 30, -30]]),
    ([[0, 1, 1], [1, -1, 0], [1, 0, -2]], [[0, -40], [0, 40]]),
]


def units_fixed_cases():
    for rows, units in UNITS_FIXED:
        d, b, c, A = rows_to_system(rows)
        for tol in UNIT_TOLS:
            ans = far_answer(d, b, c, A, tol)
            for path in ("real", "cplx"):
                yield path, dict(d=d, b=b, c=c, A=A, tol=tol, scales=[], units=units, **ans)


def far_fixed_cases():
    for rows in FAR_FIXED:
        d, b, c, A = rows_to_system(rows)
        cx = any(x.im != 0 for x in [d] + b + c + [a for row in A for a in row])
        for tol in UNIT_TOLS:
            ans = far_answer(d, b, c, A, tol)
            if ans is None:
                continue
            for path in (("complex",) if cx else ("real", "cplx")):
                yield path, dict(d=d, b=b, c=c, A=A, tol=tol, scales=[], **ans)


# ---- clusters of zeros far beyond A ------------------------------------------------------
#
#   far-cluster  companion forms (A the companion matrix of (s + 1)...(s + n), b = e_n) whose
#                numerator holds a cluster of two or three zeros of modulus R = 2^(22..45) (a
#                close pair, a double zero, a complex pair, a +- pair, a triple, a close triple;
#                for complex data turned by (3 + 4i)/5) beside ordinary zeros; relative degree
#                0 (d the small leading coefficient), 1 or 2 (d = 0, the leading entries of c
#                zero exactly; triples up to 1); tol 0. c is rounded to doubles and the answer is that of the
#                rounded data. A cluster's zeros are ill conditioned (a double zero's to about
#                sqrt(eps) relative): each far zero's fifth field is its conditioning, the
#                largest relative move of that zero under FAR_CLUSTER_SAMPLES perturbations of
#                every entry of M by +-2^-53 relative (random signs).

FAR_CLUSTER_SAMPLES = 12
FAR_CLUSTER_KINDS = ["close", "double", "cpair", "pm", "triple", "ctriple"]


def poly_mul(a, b):
    out = [ZERO] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] = out[i + j] + x * y
    return out


def to_double(x):
    return G(Fraction(float(x.re)), Fraction(float(x.im)))


def poly_div(a, b):
    """The exact quotient a / b (b divides a)."""
    a = a[:]
    out = [ZERO] * (len(a) - len(b) + 1)
    for shift in range(len(a) - len(b), -1, -1):
        f = a[shift + len(b) - 1] / b[-1]
        out[shift] = f
        for i in range(len(b)):
            a[shift + i] = a[shift + i] - f * b[i]
    return out


def all_roots(P, dps):
    """The roots of P (lowest degree first, exact) at dps digits, a root of multiplicity m m
    times: those of its square-free part, then those of gcd(P, P'), recursively."""
    if len(P) <= 1:
        return []
    dp = trim([P[i] * G(i) for i in range(1, len(P))])
    a, b = P, dp
    while b:
        a, b = b, poly_mod(a, b)
    with mp.workdps(dps):
        free = poly_div(P, a) if len(a) > 1 else P
        coeffs = [x.mpc() for x in reversed(free)]
        roots = mp.polyroots(coeffs, maxsteps=400, extraprec=8 * dps) if len(free) > 2 else \
            [-coeffs[1] / coeffs[0]]
        roots = [mp.mpc(z) for z in (roots if isinstance(roots, list) else [roots])]
        more = [min(roots, key=lambda r: abs(r - z)) for z in all_roots(a, dps)]
    return roots + more


def cluster_conditioning(gen, d, b, c, A, far):
    """The largest relative move of each zero of `far` when every entry moves by +-2^-53."""
    u = Fraction(1, 2 ** 53)
    worst = [mp.mpf(0)] * len(far)
    for _ in range(FAR_CLUSTER_SAMPLES):
        def pert(x):
            return x * G(1 + gen.rng.choice((-1, 1)) * u)
        P = trim(numerator(pert(d), [pert(x) for x in b], [pert(x) for x in c],
                           [[pert(x) for x in row] for row in A]))
        try:
            roots = all_roots(P, 40)
        except mp.NoConvergence:
            return None
        for k, z in enumerate(far):
            worst[k] = max(worst[k], min(abs(r - z) for r in roots) / abs(z))
    return worst


def make_far_cluster_case(gen, n):
    r = gen.rng
    cx = gen.field == "complex"
    kind = r.choice(FAR_CLUSTER_KINDS)
    q = 3 if kind in ("triple", "ctriple") else 2
    # (a triple behind relative degree 2 spreads c over R^3: its second Markov parameter is
    # taken for rounding by the deflation's normwise test, which is not this class's subject)
    rel = r.randint(0, 1 if q == 3 else 2)
    h = n - rel
    if h < q:
        return None
    R = G(Fraction(r.choice((9, 11, 13, 15)), 8) * 2 ** r.randint(22, 45))
    delta = G(Fraction(1, 2 ** r.choice((3, 12, 24))))
    one = ONE
    cluster = {
        "close": [-R, -R * (one + delta)],
        "double": [-R, -R],
        "cpair": [-R * (one + G(0, 1) * delta), -R * (one - G(0, 1) * delta)],
        "pm": [R, -R],
        "triple": [-R, -R, -R],
        "ctriple": [-R, -R * (one + delta), -R * (one - delta)],
    }[kind]
    if cx:
        turn = G(Fraction(3, 5), Fraction(4, 5))
        cluster = [z * turn for z in cluster]
    ordinary = [G(-Fraction(2 * j + 1, 2), r.randint(-2, 2) if cx else 0) for j in range(h - q)]
    e = G(r.choice((1, 3, 5, -3)) * Fraction(1, 2 ** r.randint(0, 30)))
    P = [e]
    for z in cluster + ordinary:
        P = poly_mul(P, [-z, ONE])
    D = [ONE]
    for k in range(1, n + 1):
        D = poly_mul(D, [G(k), ONE])
    if rel == 0:
        d = e
        N = [P[j] - e * D[j] for j in range(n)]
    else:
        d = ZERO
        N = P + [ZERO] * (n - len(P))
    c = [to_double(x) for x in N[:n]]
    b = [ZERO] * (n - 1) + [ONE]
    A = [[ONE if j == i + 1 else ZERO for j in range(n)] for i in range(n - 1)]
    A.append([-D[j] for j in range(n)])
    Pd = trim(numerator(d, b, c, A))
    if len(Pd) - 1 != h:
        return None
    gain = Pd[-1]
    M = mp_matrix(d, b, c, A)
    normA = mp.sqrt(sum(abs(M[i, j]) ** 2 for i in range(1, n + 1) for j in range(1, n + 1)))
    try:
        roots = all_roots(Pd, 60)
    except mp.NoConvergence:
        return None
    roots = [mp.mpc(mp.re(z), 0) if abs(mp.im(z)) < mp.mpf(10) ** -45 * abs(z) else z
             for z in roots]
    far = [z for z in roots if abs(z) > FAR_FACTOR * (1 + normA)]
    if len(far) != q:
        return None
    cond = cluster_conditioning(gen, d, b, c, A, far)
    if cond is None:
        return None
    zeros = []
    blank = [mp.mpc(0)] * (n + 1)
    for z in roots:
        if z in far:
            zeros.append((z, (mp.mpf(1), blank, blank, max(cond[far.index(z)], mp.mpf(2) ** -53))))
        else:
            coeffs = [x.mpc() for x in reversed(Pd)]
            k = zero_condition(M, refine(coeffs, z))
            if mp.mpf(2) ** -52 * k[0] > mp.mpf(1e-4) * (1 + abs(z)):
                return None
            zeros.append((z, k))
    gcond = rel + 1
    if rel > 0:
        try:
            gcond, _, _ = strict_answer(M, b, c, A, rel, gain)
        except ZeroDivisionError:
            gcond = rel + 1
    return dict(d=d, b=b, c=c, A=A, tol=0.0, gain=gain, gcond=gcond, rel=rel, zeros=zeros,
                scales=[])


def write_case(out, cid, cls, path, case):
    d, b, c, A = case["d"], case["b"], case["c"], case["A"]
    n = len(b)
    out.write(f"case {cid} {cls} {path} {n} {fmt(case['tol'])}\n")
    entries = []
    for j in range(n + 1):
        for i in range(n + 1):
            if i == 0 and j == 0:
                x = d
            elif j == 0:
                x = b[i - 1]
            elif i == 0:
                x = c[j - 1]
            else:
                x = A[i - 1][j - 1]
            entries.append(fmt(x.re))
            if path == "complex":
                entries.append(fmt(x.im))
    out.write("m " + " ".join(entries) + "\n")
    g = case["gain"]
    out.write(f"gain {fmt(g.re)} {fmt(g.im)} {float(case['gcond']):.3g} {case['rel']}\n")
    for z, (k, x, y, *kr) in case["zeros"]:
        far = f" {float(kr[0]):.3g}" if kr else ""
        out.write(f"zero {fmt(mp.re(z))} {fmt(mp.im(z))} {float(k):.3g}{far}\n")
        vec = " ".join(f"{float(mp.re(v)):.4g} {float(mp.im(v)):.4g}" for v in x + y)
        out.write(f"xy {vec}\n")
    for ea, eb, eg in case["scales"]:
        out.write(f"scale {ea} {eb} {eg}\n")
    for u in case.get("units", []):
        out.write("units " + " ".join(str(x) for x in u) + "\n")
    out.write("end\n")


CLASSES = ["proper", "strict", "strict-mixed", "zero", "zero-mixed"]
UNIT_CLASSES = ["units-proper", "units-strict", "units-mixed", "units-zero", "units-fixed"]
FAR_CLASSES = ["far", "far-fixed", "far-cluster"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=50, help="cases per class and field")
    ap.add_argument("--scalings", type=int, default=6, help="scalings per case")
    ap.add_argument("--max-n", type=int, default=6)
    ap.add_argument("--classes", default=",".join(CLASSES))
    ap.add_argument("-o", "--output", default="-")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    out = sys.stdout if args.output == "-" else open(args.output, "w")
    out.write(f"# make_cases.py --seed {args.seed} --count {args.count} "
              f"--scalings {args.scalings} --max-n {args.max_n} --classes {args.classes}\n")
    cid = 0
    for cls in args.classes.split(","):
        if cls not in CLASSES + UNIT_CLASSES + FAR_CLASSES:
            sys.exit(f"make_cases: unknown class {cls}")
        if cls in ("far-fixed", "units-fixed"):
            for path, case in (far_fixed_cases() if cls == "far-fixed" else units_fixed_cases()):
                write_case(out, cid, cls, path, case)
                cid += 1
            continue
        for field in ("real", "complex"):
            gen = Gen(rng, field)
            made = 0
            while made < args.count:
                lo = 0 if cls in ("proper", "units-proper") else 1
                if cls == "units-mixed":
                    lo = 4
                n = rng.randint(lo, max(lo, args.max_n))
                if cls in UNIT_CLASSES:
                    case = make_units_case(gen, cls, n)
                elif cls == "far":
                    case = make_far_case(gen, n, args.scalings)
                elif cls == "far-cluster":
                    case = make_far_cluster_case(gen, max(n, 2))
                else:
                    case = make_case(gen, cls, n, args.scalings)
                if case is None:
                    continue
                path = field if field == "complex" else ("cplx" if made % 3 == 2 else "real")
                write_case(out, cid, cls, path, case)
                cid += 1
                made += 1
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
