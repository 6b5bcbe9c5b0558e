"""Meshes made in code and written as files under assets/meshes/ (the game reads them by name).

Each is a list of faces with their own normals (flat shading) or shared ones (smooth rounds), in metres of
a unit size that the parts' scale sizes. Wheels turn about x: their axle lies along x.
"""
import math


class Builder:
    def __init__(self):
        self.pos, self.nor, self.uv, self.tri = [], [], [], []

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.pos.append(p)
        self.nor.append(n)
        self.uv.append(uv)
        return len(self.pos) - 1

    def face(self, pts, n=None, uvs=None):
        """A flat polygon, its corners counter-clockwise seen from the side it faces."""
        a, b, c = pts[0], pts[1], pts[2]
        wound = cross(sub(b, a), sub(c, a))
        if n is None:
            n = normalize(wound)
        elif sum(x * y for x, y in zip(wound, n)) < 0:
            # The normal given decides which side shows.
            pts = list(reversed(pts))
            uvs = list(reversed(uvs)) if uvs else None
        idx = [self.vertex(p, n, (uvs[i] if uvs else (0.0, 0.0))) for i, p in enumerate(pts)]
        for i in range(1, len(idx) - 1):
            self.tri += [idx[0], idx[i], idx[i + 1]]

    def quad_smooth(self, pts, normals):
        wound = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        mean = [sum(n[k] for n in normals) for k in range(3)]
        if sum(x * y for x, y in zip(wound, mean)) < 0:
            pts, normals = list(reversed(pts)), list(reversed(normals))
        idx = [self.vertex(p, n) for p, n in zip(pts, normals)]
        self.tri += [idx[0], idx[1], idx[2], idx[0], idx[2], idx[3]]

    def doc(self):
        r = lambda v: round(v, 4)
        return {"positions": [r(c) for p in self.pos for c in p], "normals": [r(c) for n in self.nor for c in n],
                "uvs": [r(c) for t in self.uv for c in t], "triangles": self.tri}


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    l = math.sqrt(sum(c * c for c in a)) or 1.0
    return (a[0] / l, a[1] / l, a[2] / l)


def ring(r, a):
    """A point of a circle about the x axis (y up, z forward)."""
    return (r * math.cos(a), r * math.sin(a))


def band(m, x0, x1, r0, r1, n, a0=0.0, smooth=True):
    """The surface between the circle of radius r0 at x0 and r1 at x1, facing away from the axle (or
    towards +x / -x where the radii differ enough)."""
    for i in range(n):
        a, b = a0 + 2 * math.pi * i / n, a0 + 2 * math.pi * (i + 1) / n
        pa0, pb0 = ring(r0, a), ring(r0, b)
        pa1, pb1 = ring(r1, a), ring(r1, b)
        pts = [(x0, pa0[0], pa0[1]), (x0, pb0[0], pb0[1]), (x1, pb1[0], pb1[1]), (x1, pa1[0], pa1[1])]
        if x1 < x0:
            pts = [pts[1], pts[0], pts[3], pts[2]]
        if smooth and abs(r1 - r0) < 1e-6:
            na, nb = (0.0, math.cos(a), math.sin(a)), (0.0, math.cos(b), math.sin(b))
            m.quad_smooth(pts, [na, nb, nb, na] if x1 >= x0 else [nb, na, na, nb])
        else:
            # Wound so that its normal faces out of the wheel (+x side for x > 0 rims and so on).
            n_ = normalize(cross(sub(pts[1], pts[0]), sub(pts[2], pts[0])))
            m.face(pts, n_)


def disc(m, x, r0, r1, n, facing):
    """A flat ring at x from radius r0 to r1, facing +x (facing=1) or -x."""
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        p = [(x, *ring(r0, a)), (x, *ring(r0, b)), (x, *ring(r1, b)), (x, *ring(r1, a))]
        # Seen from +x, y up and z to the left: going by increasing angle is counter-clockwise.
        m.face(p if facing < 0 else list(reversed(p)), (float(facing), 0.0, 0.0))


def box(m, c, s):
    x0, y0, z0 = c[0] - s[0] / 2, c[1] - s[1] / 2, c[2] - s[2] / 2
    x1, y1, z1 = c[0] + s[0] / 2, c[1] + s[1] / 2, c[2] + s[2] / 2
    m.face([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1))
    m.face([(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)], (0, 0, -1))
    m.face([(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)], (1, 0, 0))
    m.face([(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)], (-1, 0, 0))
    m.face([(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0))
    m.face([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], (0, -1, 0))


def tyre():
    """A tyre of radius 1 and width 1 about the x axis: blocks of tread round its face, rounded
    shoulders, sidewalls down to the rim's edge at 0.62."""
    m = Builder()
    n = 20
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        r = 1.0 if i % 2 == 0 else 0.955
        for x0, x1 in ((-0.42, -0.02), (0.02, 0.42)):
            pa, pb = ring(r, a), ring(r, b)
            na, nb = (0.0, math.cos(a), math.sin(a)), (0.0, math.cos(b), math.sin(b))
            m.quad_smooth([(x0, *pa), (x0, *pb), (x1, *pb), (x1, *pa)], [na, nb, nb, na])
            if i % 2 == 0:
                # The block's leading and trailing walls.
                for ang, sign in ((a, -1), (b, 1)):
                    o, q = ring(0.955, ang), ring(1.0, ang)
                    nn = (0.0, -math.sin(ang) * sign, math.cos(ang) * sign)
                    pts = [(x0, *o), (x1, *o), (x1, *q), (x0, *q)]
                    m.face(pts if sign > 0 else [pts[1], pts[0], pts[3], pts[2]], nn)
        # The groove down the middle.
        pa, pb = ring(0.93, a), ring(0.93, b)
        na, nb = (0.0, math.cos(a), math.sin(a)), (0.0, math.cos(b), math.sin(b))
        m.quad_smooth([(-0.02, *pa), (-0.02, *pb), (0.02, *pb), (0.02, *pa)], [na, nb, nb, na])
    for side in (-1, 1):
        # Shoulders, then the sidewall.
        band(m, 0.42 * side, 0.5 * side, 0.98, 0.9, n, smooth=False)
        disc(m, 0.5 * side, 0.62, 0.9, n, side)
    return m.doc()


def rim(spokes=6):
    """A wheel's rim, radius 0.62 and width 0.9 about the x axis: a dished face with spokes and a hub on
    both sides, so that a turning wheel shows it turning."""
    m = Builder()
    n = 16
    band(m, -0.45, 0.45, 0.62, 0.62, n)
    for side in (-1, 1):
        disc(m, 0.40 * side, 0.1, 0.62, n, side)
        disc(m, 0.47 * side, 0.02, 0.16, 12, side)
        band(m, 0.40 * side, 0.47 * side, 0.16, 0.16, 12)
        for k in range(spokes):
            a = 2 * math.pi * k / spokes
            y, z = math.cos(a) * 0.38, math.sin(a) * 0.38
            # A spoke: a bar from the hub to the rim's edge, standing proud of the dish.
            length, w = 0.46, 0.09
            pts = []
            cx = 0.43 * side
            ca, sa = math.cos(a), math.sin(a)
            for (u, v) in ((-length / 2, -w / 2), (length / 2, -w / 2), (length / 2, w / 2), (-length / 2, w / 2)):
                pts.append((cx + 0.03 * side, y + u * ca - v * sa, z + u * sa + v * ca))
            m.face(pts if side < 0 else list(reversed(pts)), (float(side), 0.0, 0.0))
    return m.doc()


def cone():
    """A traffic cone 0.75 m tall on a square foot 0.42 m across, standing on its origin."""
    m = Builder()
    box(m, (0, 0.02, 0), (0.42, 0.04, 0.42))
    n = 16
    r0, r1, h0, h1 = 0.17, 0.035, 0.04, 0.75
    slope = (r0 - r1) / (h1 - h0)
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        pa0, pb0 = (r0 * math.cos(a), h0, r0 * math.sin(a)), (r0 * math.cos(b), h0, r0 * math.sin(b))
        pa1, pb1 = (r1 * math.cos(a), h1, r1 * math.sin(a)), (r1 * math.cos(b), h1, r1 * math.sin(b))
        na = normalize((math.cos(a), slope, math.sin(a)))
        nb = normalize((math.cos(b), slope, math.sin(b)))
        m.quad_smooth([pa0, pa1, pb1, pb0], [na, na, nb, nb])
    top = m.vertex((0, h1, 0), (0, 1, 0))
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        i0 = m.vertex((r1 * math.cos(a), h1, r1 * math.sin(a)), (0, 1, 0))
        i1 = m.vertex((r1 * math.cos(b), h1, r1 * math.sin(b)), (0, 1, 0))
        m.tri += [top, i1, i0]
    return m.doc()


def cone_band():
    """The cone's white reflective band, a sleeve a hair outside the cone between 0.32 m and 0.5 m."""
    m = Builder()
    n = 16
    r0, r1, h0, h1 = 0.17, 0.035, 0.04, 0.75
    f = lambda h: r0 + (r1 - r0) * (h - h0) / (h1 - h0) + 0.004
    slope = (r0 - r1) / (h1 - h0)
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        lo, hi = 0.32, 0.50
        pts = [(f(lo) * math.cos(a), lo, f(lo) * math.sin(a)), (f(hi) * math.cos(a), hi, f(hi) * math.sin(a)),
               (f(hi) * math.cos(b), hi, f(hi) * math.sin(b)), (f(lo) * math.cos(b), lo, f(lo) * math.sin(b))]
        na = normalize((math.cos(a), slope, math.sin(a)))
        nb = normalize((math.cos(b), slope, math.sin(b)))
        m.quad_smooth(pts, [na, na, nb, nb])
    return m.doc()


def rock(seed, n=10, rings=7):
    """A rough stone about 1 m across: a sphere pushed in and out by a fixed pattern, flat-shaded."""
    import random
    rnd = random.Random(seed)
    bumps = [[0.78 + 0.3 * rnd.random() for _ in range(n)] for _ in range(rings + 1)]
    for j in (0, rings):
        bumps[j] = [sum(bumps[j]) / n] * n
    def p(j, i):
        phi = math.pi * j / rings
        th = 2 * math.pi * (i % n) / n
        r = 0.5 * bumps[j][i % n]
        return (r * math.sin(phi) * math.cos(th), -r * math.cos(phi) * 0.8, r * math.sin(phi) * math.sin(th))
    m = Builder()
    for j in range(rings):
        for i in range(n):
            a, b, c, d = p(j, i), p(j, i + 1), p(j + 1, i + 1), p(j + 1, i)
            if j > 0:
                m.face([a, d, b])
            if j < rings - 1:
                m.face([b, d, c])
    return m.doc()


def crown(n=9):
    """A conifer's foliage, 1 m tall and 1 m across at its foot: three tiers of cones, each hanging over the
    one below, flat-shaded."""
    m = Builder()
    tiers = ((0.50, 0.00, 0.55), (0.40, 0.28, 0.82), (0.27, 0.55, 1.00))  # radius, foot, tip
    for k, (r, y0, y1) in enumerate(tiers):
        turn = k * math.pi / n
        for i in range(n):
            a, b = turn + 2 * math.pi * i / n, turn + 2 * math.pi * (i + 1) / n
            pa, pb = (r * math.cos(a), y0, r * math.sin(a)), (r * math.cos(b), y0, r * math.sin(b))
            m.face([pa, (0.0, y1, 0.0), pb])
            m.face([pa, pb, (0.0, y0, 0.0)])
    return m.doc()


def mound(seed, n=14, rings=5):
    """A heap of loose stuff tipped on the ground: 1 m high, 2 m across, lumpy, flat-shaded."""
    import random
    rnd = random.Random(seed)
    bump = [[1.0 + 0.18 * (rnd.random() - 0.5) for _ in range(n)] for _ in range(rings)]
    def p(j, i):
        t = j / rings  # 0 at the foot, 1 at the top
        r = 1.0 - t ** 1.6
        a = 2 * math.pi * (i % n) / n
        k = bump[j][i % n] if j < rings else 1.0
        return (r * k * math.cos(a), (1.0 - (1.0 - t) ** 1.8) * (k if 0 < j < rings else 1.0), r * k * math.sin(a))
    m = Builder()
    for j in range(rings):
        for i in range(n):
            a, b, c, d = p(j, i), p(j, i + 1), p(j + 1, i + 1), p(j + 1, i)
            m.face([a, d, b])
            if j < rings - 1:
                m.face([b, d, c])
    return m.doc()


def barrier():
    """A concrete road barrier 1 m long (along x), 0.8 m high: a broad foot sloping in to a narrow top."""
    m = Builder()
    profile = [(-0.30, 0.0), (-0.28, 0.08), (-0.16, 0.30), (-0.08, 0.80), (0.08, 0.80), (0.16, 0.30), (0.28, 0.08),
               (0.30, 0.0)]  # (z, y), round the section
    for (z0, y0), (z1, y1) in zip(profile, profile[1:]):
        m.face([(-0.5, y0, z0), (-0.5, y1, z1), (0.5, y1, z1), (0.5, y0, z0)])
    for x, sign in ((-0.5, -1), (0.5, 1)):
        pts = [(x, y, z) for z, y in profile]
        m.face(pts, (float(sign), 0.0, 0.0))
    return m.doc()


def blade(n=6):
    """A plow's mouldboard, 1 m wide (along x), 1 m high and 1 m deep at the most: a plate curving forward
    (+z) towards its top edge, with a straight cutting edge along the ground at its foot."""
    m = Builder()
    prof = [(0.5 * (1.0 - math.cos(t * math.pi * 0.45)) * 1.0, math.sin(t * math.pi * 0.45) / math.sin(math.pi * 0.45))
            for t in (i / n for i in range(n + 1))]  # (z, y): from the foot at z=0 up and forward
    prof = [(z - 0.5, y - 0.5) for z, y in prof]  # about its centre
    thick = 0.06
    for (z0, y0), (z1, y1) in zip(prof, prof[1:]):
        # The concave working face (towards +z) and the back behind it.
        m.face([(-0.5, y0, z0), (0.5, y0, z0), (0.5, y1, z1), (-0.5, y1, z1)])
        m.face([(0.5, y0, z0 - thick), (-0.5, y0, z0 - thick), (-0.5, y1, z1 - thick), (0.5, y1, z1 - thick)])
        for x, sign in ((-0.5, -1.0), (0.5, 1.0)):
            m.face([(x, y0, z0), (x, y1, z1), (x, y1, z1 - thick), (x, y0, z0 - thick)], (sign, 0.0, 0.0))
    (zt, yt), (zf, yf) = prof[-1], prof[0]
    m.face([(-0.5, yt, zt), (0.5, yt, zt), (0.5, yt, zt - thick), (-0.5, yt, zt - thick)], (0.0, 1.0, 0.0))
    m.face([(-0.5, yf, zf), (-0.5, yf, zf - thick), (0.5, yf, zf - thick), (0.5, yf, zf)], (0.0, -1.0, 0.0))
    return m.doc()


def trunk(n=7):
    """A tree's trunk: 1 m tall, 1 m across at its foot, tapering, open at the top (the crown hides it)."""
    m = Builder()
    for i in range(n):
        a, b = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        r0, r1 = 0.5, 0.32
        m.face([(r0 * math.cos(a), 0.0, r0 * math.sin(a)), (r1 * math.cos(a), 1.0, r1 * math.sin(a)),
                (r1 * math.cos(b), 1.0, r1 * math.sin(b)), (r0 * math.cos(b), 0.0, r0 * math.sin(b))])
    return m.doc()


def baked(doc, placements):
    """One mesh holding a copy of `doc` at each of `placements` (x, y, z, scale (sx, sy, sz), yaw degrees):
    many things of the site drawn with one call instead of one each."""
    pos, nor, uv, tri = [], [], [], []
    src_p, src_n, src_uv = doc["positions"], doc["normals"], doc["uvs"]
    count = len(src_p) // 3
    for (x, y, z, (sx, sy, sz), yaw) in placements:
        c, s_ = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        base = len(pos) // 3
        for i in range(count):
            px, py, pz = src_p[3 * i] * sx, src_p[3 * i + 1] * sy, src_p[3 * i + 2] * sz
            # A turn about y by yaw (towards +x from +z), as the scenes' rotations turn.
            pos += [round(x + c * px + s_ * pz, 3), round(y + py, 3), round(z - s_ * px + c * pz, 3)]
            nx, ny, nz = src_n[3 * i] / sx, src_n[3 * i + 1] / sy, src_n[3 * i + 2] / sz
            nx, nz = c * nx + s_ * nz, -s_ * nx + c * nz
            l = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
            nor += [round(nx / l, 4), round(ny / l, 4), round(nz / l, 4)]
        uv += src_uv
        tri += [base + t for t in doc["triangles"]]
    return {"positions": pos, "normals": nor, "uvs": uv, "triangles": tri}


def meshes():
    return {"tyre": tyre(), "rim": rim(), "cone": cone(), "cone_band": cone_band(),
            "rock0": rock(3), "rock1": rock(7), "rock2": rock(11), "crown": crown(), "mound0": mound(5),
            "mound1": mound(9), "barrier": barrier(), "blade": blade(), **site_meshes()}


def site_meshes():
    """The trees of the land round the site, baked into two meshes (their places are level_props.py's)."""
    from .level_props import tree_places
    places = tree_places()
    return {"trees_crowns": baked(crown(), [(x, y + 1.2 * k, z, (3.4 * k, 5.6 * k, 3.4 * k), yaw)
                                           for x, y, z, k, yaw in places]),
            "trees_trunks": baked(trunk(), [(x, y, z, (0.34 * k, 1.9 * k, 0.34 * k), yaw)
                                           for x, y, z, k, yaw in places])}
