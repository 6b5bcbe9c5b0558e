"""The level's world: the shape of the ground, the tracks between the places of the levels, and the maps
the terrain reads (assets/terrain/level.heights and level.alpha).

The terrain is 500 m x 500 m with its corner at the world origin, x east and z north, heights 0..40 m.
Most of the site is a plateau about 10 m up (so the excavator can dig into it), rolling a little; banks
rise at the map's edge; the hill with the tunnel fills the north; a valley sinks in the east, beside the
dump site. Tracks are graded: the ground under them follows a smoothed profile of the land and blends
into it over their shoulders, and they show as gravel (alphamap layer 2). Work places are levelled pads.

Everything that stands on the ground asks `ground(x, z)`, which reads the finished heightmap exactly as
the terrain does (bilinear between samples).
"""
import math
import struct

SIZE = (500.0, 40.0, 500.0)
RES = 513
CELL = SIZE[0] / (RES - 1)
ALPHA_RES = 512
BASE = 10.0
HEIGHTS_NAME = "level"

# Alphamap layers: the terrain's "layers" setting describes how each is drawn.
LAYER_GROUND, LAYER_DUG, LAYER_TRACK, LAYER_GRASS = 0, 1, 2, 3
LAYER_COUNT = 4

# The tunnel: its bore runs north from the portal into the hill, to the working face at its far end.
TUNNEL_X = 250.0
TUNNEL_PORTAL_Z = 392.0
TUNNEL_FACE_Z = 468.0
TUNNEL_HALF_WIDTH = 7.0      # inside, wall to wall
TUNNEL_HEIGHT = 7.5          # floor to roof, inside
TUNNEL_CUT_HALF_WIDTH = 9.0  # the cut in the hill the tunnel's shell stands in


class Track:
    def __init__(self, name, points, half_width=4.0, shoulder=8.0):
        self.name, self.control, self.half_width, self.shoulder = name, points, half_width, shoulder
        self.points = densify(chaikin(points, 3), 2.0)

    def length(self):
        return sum(math.dist(a, b) for a, b in zip(self.points, self.points[1:]))


class Pad:
    """A levelled rectangle (axis-aligned), blended into the land around it."""

    def __init__(self, name, centre, half, blend=12.0, height=None):
        self.name, self.centre, self.half, self.blend, self.height = name, centre, half, blend, height


class Basin:
    """A hollow that holds a pond; its water stands `fill` metres below the rim."""

    def __init__(self, name, centre, radius, depth=2.6, fill=0.7):
        self.name, self.centre, self.radius, self.depth, self.fill = name, centre, radius, depth, fill


def chaikin(points, passes):
    """Rounds the corners of a polyline, keeping its ends."""
    pts = list(points)
    for _ in range(passes):
        out = [pts[0]]
        for a, b in zip(pts, pts[1:]):
            out.append((0.75 * a[0] + 0.25 * b[0], 0.75 * a[1] + 0.25 * b[1]))
            out.append((0.25 * a[0] + 0.75 * b[0], 0.25 * a[1] + 0.75 * b[1]))
        out.append(pts[-1])
        pts = out
    return pts


def densify(points, step):
    out = [points[0]]
    for a, b in zip(points, points[1:]):
        n = max(1, int(math.ceil(math.dist(a, b) / step)))
        for i in range(1, n + 1):
            t = i / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


# ----------------------------------------------------------------------------------------------- the plan

TRACKS = [
    # From the site office north along the pond to the rock face at the foot of the hill (level 1).
    Track("SiteRoad", [(104, 122), (112, 165), (140, 215), (163, 262), (182, 305), (190, 336)]),
    # Branches off the site road up to the tunnel's apron.
    Track("TunnelRoad", [(163, 262), (204, 300), (238, 332), (250, 356), (250, 374)]),
    # East from the site office past the accident bend to the loading area.
    Track("EastRoad", [(132, 96), (200, 114), (268, 140), (338, 172)]),
    # From the loading area to the dump site on the valley's rim.
    Track("DumpRoad", [(352, 186), (382, 212), (410, 240)]),
    # North from the loading area to the tunnel's apron.
    Track("NorthLink", [(345, 192), (338, 250), (308, 305), (276, 345), (262, 364)]),
]

PADS = [
    Pad("SiteYard", (88, 92), (44, 34)),
    Pad("BlastSite", (191, 348), (13, 15)),
    Pad("TunnelApron", (250, 372), (30, 20), height=BASE),
    Pad("LoadingArea", (352, 178), (26, 20)),
    Pad("DumpSite", (420, 252), (17, 15)),
]

BASINS = [
    # Beside the site road (levels 1, 9 and 10): drive or walk off the track and you are in it.
    Basin("SitePond", (109, 214), 10.0),
    # Beside the dump road (levels 6 and 8).
    Basin("DumpPond", (404, 212), 8.0),
    # South of the east road's bend, where the accident happens (level 7).
    Basin("BendPond", (228, 104), 8.0),
]


# ------------------------------------------------------------------------------------------ the land

def _hash(ix, iz, seed):
    h = (ix * 0x8da6b343 ^ iz * 0xd8163841 ^ seed * 0xcb1ab31f) & 0xffffffff
    h ^= h >> 13
    h = (h * 0x5bd1e995) & 0xffffffff
    h ^= h >> 15
    return (h & 0xffffff) / 8388607.5 - 1.0


class _Noise:
    """Smooth value noise, -1..1, on a lattice of `spacing` metres."""

    def __init__(self, spacing, seed):
        self.spacing, self.seed, self.cache = spacing, seed, {}

    def lattice(self, ix, iz):
        k = (ix, iz)
        v = self.cache.get(k)
        if v is None:
            v = self.cache[k] = _hash(ix, iz, self.seed)
        return v

    def at(self, x, z):
        fx, fz = x / self.spacing, z / self.spacing
        ix, iz = int(math.floor(fx)), int(math.floor(fz))
        tx, tz = fx - ix, fz - iz
        tx, tz = tx * tx * (3 - 2 * tx), tz * tz * (3 - 2 * tz)
        a = self.lattice(ix, iz) + (self.lattice(ix + 1, iz) - self.lattice(ix, iz)) * tx
        b = self.lattice(ix, iz + 1) + (self.lattice(ix + 1, iz + 1) - self.lattice(ix, iz + 1)) * tx
        return a + (b - a) * tz


def smoothstep(t):
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return t * t * (3 - 2 * t)


def natural(x, z, big, small):
    h = BASE + 1.4 * big.at(x, z) + 0.45 * small.at(x, z)
    # Banks at the map's edge, a bowl round the site.
    edge = min(x, z, SIZE[0] - x, SIZE[2] - z)
    h += 9.0 * smoothstep((40.0 - edge) / 40.0)
    # The hill the tunnel is bored into, steep where the portal faces the apron.
    d = math.hypot((x - TUNNEL_X) / 105.0, (z - 456.0) / 66.0)
    h += (21.0 + 2.5 * big.at(x * 2.0, z * 2.0)) * smoothstep((1.0 - d) / 0.42)
    # The valley east of the dump site.
    d = math.hypot((x - 445.0) / 55.0, (z - 330.0) / 75.0)
    h -= 6.0 * smoothstep((1.0 - d) / 0.7)
    return h


def _nearest_on_segment(px, pz, ax, az, bx, bz):
    dx, dz = bx - ax, bz - az
    ll = dx * dx + dz * dz
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / ll))
    qx, qz = ax + dx * t, az + dz * t
    return math.hypot(px - qx, pz - qz), t


def _bilinear(grid, res, x, z):
    u = min(max(x / CELL, 0.0), res - 1.0)
    v = min(max(z / CELL, 0.0), res - 1.0)
    x0, z0 = min(int(u), res - 2), min(int(v), res - 2)
    tx, tz = u - x0, v - z0
    r0, r1 = grid[z0], grid[z0 + 1]
    a = r0[x0] + (r0[x0 + 1] - r0[x0]) * tx
    b = r1[x0] + (r1[x0 + 1] - r1[x0]) * tx
    return a + (b - a) * tz


class World:
    def __init__(self):
        big, small = _Noise(70.0, 11), _Noise(23.0, 12)
        n = RES
        self.h = [[natural(x * CELL, z * CELL, big, small) for x in range(n)] for z in range(n)]
        self.track = [[0.0] * n for _ in range(n)]  # gravel weight 0..1
        self._grade_tracks()
        self._level_pads()
        self._cut_tunnel()
        self._dig_basins()

    # Tracks: a smoothed profile along each, then the ground under it follows the profile.
    def _grade_tracks(self):
        n = RES
        for tr in TRACKS:
            pts = tr.points
            raw = [_bilinear(self.h, n, x, z) for x, z in pts]
            prof = raw
            for _ in range(4):  # moving average over about 40 m
                k = 10
                prof = [sum(prof[max(0, i - k):i + k + 1]) / len(prof[max(0, i - k):i + k + 1])
                        for i in range(len(prof))]
            reach = tr.half_width + tr.shoulder
            best = {}
            for i, (a, b) in enumerate(zip(pts, pts[1:])):
                x0 = max(0, int((min(a[0], b[0]) - reach) / CELL))
                x1 = min(n - 1, int((max(a[0], b[0]) + reach) / CELL) + 1)
                z0 = max(0, int((min(a[1], b[1]) - reach) / CELL))
                z1 = min(n - 1, int((max(a[1], b[1]) + reach) / CELL) + 1)
                for iz in range(z0, z1 + 1):
                    pz = iz * CELL
                    for ix in range(x0, x1 + 1):
                        d, t = _nearest_on_segment(ix * CELL, pz, a[0], a[1], b[0], b[1])
                        if d > reach:
                            continue
                        key = iz * n + ix
                        if key not in best or d < best[key][0]:
                            best[key] = (d, prof[i] + (prof[i + 1] - prof[i]) * t)
            for key, (d, ph) in best.items():
                iz, ix = divmod(key, n)
                w = 1.0 if d <= tr.half_width else smoothstep(1.0 - (d - tr.half_width) / tr.shoulder)
                self.h[iz][ix] += (ph - self.h[iz][ix]) * w
                g = 1.0 if d <= tr.half_width - 0.5 else smoothstep(1.0 - (d - tr.half_width + 0.5) / 2.0)
                self.track[iz][ix] = max(self.track[iz][ix], g)

    def _level_pads(self):
        n = RES
        for p in PADS:
            cx, cz = p.centre
            hx, hz = p.half
            if p.height is None:
                p.height = _bilinear(self.h, n, cx, cz)
            x0, x1 = max(0, int((cx - hx - p.blend) / CELL)), min(n - 1, int((cx + hx + p.blend) / CELL) + 1)
            z0, z1 = max(0, int((cz - hz - p.blend) / CELL)), min(n - 1, int((cz + hz + p.blend) / CELL) + 1)
            for iz in range(z0, z1 + 1):
                dz = max(0.0, abs(iz * CELL - cz) - hz)
                for ix in range(x0, x1 + 1):
                    dx = max(0.0, abs(ix * CELL - cx) - hx)
                    d = math.hypot(dx, dz)
                    w = smoothstep(1.0 - d / p.blend)
                    if w <= 0.0:
                        continue
                    self.h[iz][ix] += (p.height - self.h[iz][ix]) * w
                    # Pads are gravelled as the tracks are, a little thinner; the autopilot's routes take the
                    # gravel's weight as the way to go, so the missions' drives depend on it.
                    self.track[iz][ix] = max(self.track[iz][ix], 0.55 * (1.0 if d == 0 else w))

    def _cut_tunnel(self):
        # A straight cut at the floor's height; the tunnel's shell stands in it and its roof is covered.
        n = RES
        for iz in range(int((TUNNEL_PORTAL_Z - 6) / CELL), min(n, int((TUNNEL_FACE_Z + 4) / CELL) + 1)):
            for ix in range(int((TUNNEL_X - TUNNEL_CUT_HALF_WIDTH) / CELL),
                            int((TUNNEL_X + TUNNEL_CUT_HALF_WIDTH) / CELL) + 2):
                self.h[iz][ix] = BASE
                self.track[iz][ix] = 1.0

    def _dig_basins(self):
        n = RES
        for b in BASINS:
            cx, cz = b.centre
            b.rim = _bilinear(self.h, n, cx, cz)
            reach = b.radius * 1.4
            for iz in range(max(0, int((cz - reach) / CELL)), min(n - 1, int((cz + reach) / CELL) + 1) + 1):
                for ix in range(max(0, int((cx - reach) / CELL)), min(n - 1, int((cx + reach) / CELL) + 1) + 1):
                    d = math.hypot(ix * CELL - cx, iz * CELL - cz) / b.radius
                    if d < 1.4:
                        # A bowl: steep enough to hold water, soft at its lip.
                        self.h[iz][ix] -= b.depth * smoothstep((1.4 - d) / 1.0)
            b.water = b.rim - b.fill

    # ----------------------------------------------------------------------------------- queries
    def ground(self, x, z):
        return _bilinear(self.h, RES, x, z)

    def heights_bytes(self):
        top = SIZE[1]
        out = bytearray(b"DVTH" + struct.pack("<I", RES))
        for row in self.h:
            out += struct.pack("<%dH" % RES, *(int(round(min(max(v / top, 0.0), 1.0) * 65535)) for v in row))
        return bytes(out)

    def alpha_bytes(self):
        out = bytearray(b"DVTA" + struct.pack("<III", ALPHA_RES, ALPHA_RES, LAYER_COUNT))
        scale = (RES - 1) / ALPHA_RES
        for az in range(ALPHA_RES):
            for ax in range(ALPHA_RES):
                # The heightmap sample nearest the middle of this alphamap cell.
                ix, iz = int((ax + 0.5) * scale + 0.5), int((az + 0.5) * scale + 0.5)
                track = self.track[iz][ix]
                lift = self.h[iz][ix] - BASE
                # Grass on the banks and the hill, dry ground on the plateau, gravel on the tracks.
                grass = smoothstep((lift - 1.5) / 4.0) * (1.0 - track)
                ground = max(0.0, 1.0 - track - grass)
                w = [0.0] * LAYER_COUNT
                w[LAYER_GROUND], w[LAYER_TRACK], w[LAYER_GRASS] = ground, track, grass
                out += bytes(int(round(min(max(v, 0.0), 1.0) * 255)) for v in w)
        return bytes(out)


_world = None


def world():
    global _world
    if _world is None:
        _world = World()
    return _world


def ground(x, z):
    """Height of the ground in metres at a world point (x, z)."""
    return world().ground(x, z)


def terrain_files():
    w = world()
    return {HEIGHTS_NAME + ".heights": w.heights_bytes(), HEIGHTS_NAME + ".alpha": w.alpha_bytes()}


def track(name):
    for t in TRACKS:
        if t.name == name:
            return t
    raise KeyError(name)


def pad(name):
    for p in PADS:
        if p.name == name:
            return p
    raise KeyError(name)


def basin(name):
    for b in BASINS:
        if b.name == name:
            return b
    raise KeyError(name)
