"""QR codes for the payment panel: text in byte mode, versions 1 to 6, error
correction M where it fits and L otherwise, drawn as one SVG path.

These versions have a single alignment pattern, no version information and
blocks of one size, which keeps the encoder short.
"""
from dataclasses import dataclass

# Level: (format bits, {version: (blocks, data codewords per block, ec codewords per block)})
LEVELS = {
    "M": (0b00, {1: (1, 16, 10), 2: (1, 28, 16), 3: (1, 44, 26), 4: (2, 32, 18), 5: (2, 43, 24), 6: (4, 27, 16)}),
    "L": (0b01, {1: (1, 19, 7), 2: (1, 34, 10), 3: (1, 55, 15), 4: (1, 80, 20), 5: (1, 108, 26), 6: (2, 68, 18)}),
}
VERSIONS = range(1, 7)

# GF(256) over x^8 + x^4 + x^3 + x^2 + 1, as logarithm tables.
EXP = [0] * 512
LOG = [0] * 256
_x = 1
for _i in range(255):
    EXP[_i] = EXP[_i + 255] = _x
    LOG[_x] = _i
    _x <<= 1
    if _x & 0x100:
        _x ^= 0x11D


def gf_mul(a, b):
    return EXP[LOG[a] + LOG[b]] if a and b else 0


def error_correction(data, count):
    """The Reed-Solomon check codewords of a block."""
    generator = [1]
    for i in range(count):
        product = generator + [0]
        for j, c in enumerate(generator):
            product[j + 1] ^= gf_mul(c, EXP[i])
        generator = product
    rest = list(data) + [0] * count
    for i in range(len(data)):
        factor = rest[i]
        if factor:
            for j in range(1, len(generator)):
                rest[i + j] ^= gf_mul(generator[j], factor)
    return rest[len(data):]


def capacity(version, level):
    """Bytes of text that fit: mode (4 bits) and length (8 bits) come first."""
    blocks, data, _ = LEVELS[level][1][version]
    return (blocks * data * 8 - 12) // 8


def choose(size):
    for level in ("M", "L"):
        for version in VERSIONS:
            if size <= capacity(version, level):
                return version, level
    raise ValueError(f"{size} bytes do not fit in a version {VERSIONS[-1]} code")


def codewords(payload, version, level):
    blocks, data_size, ec_size = LEVELS[level][1][version]
    total_data = blocks * data_size
    bits = "0100" + format(len(payload), "08b") + "".join(format(b, "08b") for b in payload)
    bits += "0" * min(4, total_data * 8 - len(bits))
    bits += "0" * (-len(bits) % 8)
    data = [int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)]
    data += [0xEC, 0x11] * ((total_data - len(data)) // 2) + [0xEC] * ((total_data - len(data)) % 2)
    split = [data[i * data_size:(i + 1) * data_size] for i in range(blocks)]
    checks = [error_correction(block, ec_size) for block in split]
    # Interleaved: the first codeword of every block, then the second, ...
    return [b[i] for i in range(data_size) for b in split] + [c[i] for i in range(ec_size) for c in checks]


MASKS = [
    lambda r, c: (r + c) % 2 == 0,
    lambda r, c: r % 2 == 0,
    lambda r, c: c % 3 == 0,
    lambda r, c: (r + c) % 3 == 0,
    lambda r, c: (r // 2 + c // 3) % 2 == 0,
    lambda r, c: r * c % 2 + r * c % 3 == 0,
    lambda r, c: (r * c % 2 + r * c % 3) % 2 == 0,
    lambda r, c: ((r + c) % 2 + r * c % 3) % 2 == 0,
]


def format_bits(level, mask):
    """15 bits: level and mask, a BCH(15,5) remainder, the fixed XOR mask."""
    value = LEVELS[level][0] << 3 | mask
    rest = value << 10
    for shift in range(4, -1, -1):
        if rest & (1 << (shift + 10)):
            rest ^= 0x537 << shift
    return (value << 10 | rest) ^ 0x5412


class Grid:
    def __init__(self, version):
        self.size = 17 + 4 * version
        self.dark = [[False] * self.size for _ in range(self.size)]
        self.fixed = [[False] * self.size for _ in range(self.size)]
        self.draw_function_patterns(version)

    def put(self, r, c, dark):
        self.dark[r][c] = dark
        self.fixed[r][c] = True

    def draw_function_patterns(self, version):
        n = self.size
        for i in range(n):
            self.put(6, i, i % 2 == 0)
            self.put(i, 6, i % 2 == 0)
        # Finders with their light separators.
        for cr, cc in ((3, 3), (3, n - 4), (n - 4, 3)):
            for dr in range(-4, 5):
                for dc in range(-4, 5):
                    r, c = cr + dr, cc + dc
                    if 0 <= r < n and 0 <= c < n:
                        self.put(r, c, max(abs(dr), abs(dc)) not in (2, 4))
        if version > 1:
            centre = n - 7
            for dr in range(-2, 3):
                for dc in range(-2, 3):
                    self.put(centre + dr, centre + dc, max(abs(dr), abs(dc)) != 1)
        self.draw_format("M", 0)  # reserves the format areas; redrawn per mask

    def draw_format(self, level, mask):
        n = self.size
        bits = format_bits(level, mask)
        bit = [(bits >> i) & 1 == 1 for i in range(15)]
        # Around the top-left finder: bits 0-7 down column 8, 8-14 along row 8.
        for i in range(6):
            self.put(i, 8, bit[i])
        self.put(7, 8, bit[6])
        self.put(8, 8, bit[7])
        self.put(8, 7, bit[8])
        for i in range(9, 15):
            self.put(8, 14 - i, bit[i])
        # The copy split between the other two finders.
        for i in range(8):
            self.put(8, n - 1 - i, bit[i])
        for i in range(8, 15):
            self.put(n - 15 + i, 8, bit[i])
        self.put(n - 8, 8, True)  # the module that is always dark

    def place(self, words):
        """Codewords in the zigzag of two-module columns, from the bottom right."""
        n = self.size
        bits = [(w >> (7 - i)) & 1 == 1 for w in words for i in range(8)]
        index = 0
        right = n - 1
        while right > 0:
            if right == 6:
                right = 5  # the vertical timing pattern is skipped whole
            upward = (right + 1) & 2 == 0
            for step in range(n):
                r = n - 1 - step if upward else step
                for c in (right, right - 1):
                    if not self.fixed[r][c]:
                        self.dark[r][c] = index < len(bits) and bits[index]
                        index += 1
            right -= 2

    def apply_mask(self, mask):
        test = MASKS[mask]
        for r in range(self.size):
            for c in range(self.size):
                if not self.fixed[r][c] and test(r, c):
                    self.dark[r][c] = not self.dark[r][c]

    def penalty(self):
        n = self.size
        lines = self.dark + [list(col) for col in zip(*self.dark)]
        score = 0
        for line in lines:
            run = 1
            for a, b in zip(line, line[1:]):
                run = run + 1 if a == b else 1
                score += 3 if run == 5 else 1 if run > 5 else 0
            padded = "0000" + "".join("1" if d else "0" for d in line) + "0000"
            score += 40 * sum(padded.count(p) for p in ("10111010000", "00001011101"))
        for r in range(n - 1):
            for c in range(n - 1):
                if self.dark[r][c] == self.dark[r][c + 1] == self.dark[r + 1][c] == self.dark[r + 1][c + 1]:
                    score += 3
        dark = sum(map(sum, self.dark))
        score += 10 * ((abs(dark * 20 - n * n * 10) + n * n - 1) // (n * n) - 1)
        return score


@dataclass(frozen=True)
class Code:
    version: int
    level: str
    mask: int
    modules: tuple  # rows of booleans, True for dark

    @property
    def size(self):
        return len(self.modules)


def encode(text, mask=None):
    """The code of text; the mask scoring lowest unless one is asked for."""
    payload = text.encode("utf-8")
    version, level = choose(len(payload))
    grid = Grid(version)
    grid.place(codewords(payload, version, level))
    best = None
    for candidate in ([mask] if mask is not None else range(8)):
        grid.apply_mask(candidate)
        grid.draw_format(level, candidate)
        score = grid.penalty()
        if best is None or score < best[0]:
            best = (score, candidate, tuple(tuple(row) for row in grid.dark))
        grid.apply_mask(candidate)  # undone: a mask is its own inverse
    return Code(version, level, best[1], best[2])


def svg_path(code):
    """The dark modules as one path, a rectangle per horizontal run."""
    rectangles = []
    for r, row in enumerate(code.modules):
        c = 0
        while c < code.size:
            if row[c]:
                start = c
                while c < code.size and row[c]:
                    c += 1
                rectangles.append(f"M{start} {r}h{c - start}v1h-{c - start}z")
            else:
                c += 1
    return "".join(rectangles)
